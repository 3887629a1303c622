// Prints how long a long listing takes to lay out and to write as PDF, and
// how large the PDF gets: report_bench [rows] (default 20000).
#include "platform/report/render.h"
#include "platform/report/tests/sample_report.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  using namespace vexo::report;
  const int rows = argc > 1 ? QString(argv[1]).toInt() : 20000;
  const Report report = sample::salesReport(sample::sampleRows(rows));

  QTemporaryDir dir;
  QPdfWriter probe(dir.filePath("probe.pdf"));
  QElapsedTimer clock;
  clock.start();
  const Layout layout = layOut(report, DeviceMetrics(&probe));
  const qint64 layoutMs = clock.elapsed();

  const QString path = dir.filePath("bench.pdf");
  clock.restart();
  if (!writePdf(report, path)) return 1;
  const qint64 pdfMs = clock.elapsed();

  std::printf("rows %d  pages %zu  layout %lld ms  pdf %lld ms (layout included)  pdf size %lld KiB\n", rows,
              layout.pages.size(), layoutMs, pdfMs, QFileInfo(path).size() / 1024);
  return 0;
}
