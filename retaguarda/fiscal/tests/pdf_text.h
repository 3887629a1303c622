#pragma once
// A report as a reader sees it: written to PDF and read back with pdftotext
// and pdfinfo. With VEXO_SCREENSHOT_DIR set, the PDF is kept there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/report/render.h"

namespace vexo::fiscal::testing {

inline QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

struct Pdf {
  QString text, info;
};

inline Pdf pdfOf(const report::Report& report, const QString& keepAs) {
  QTemporaryDir dir;
  const QString path = dir.filePath("report.pdf");
  QString error;
  EXPECT_TRUE(report::writePdf(report, path, &error)) << error.toStdString();
  if (const QString keep = qEnvironmentVariable("VEXO_SCREENSHOT_DIR"); !keep.isEmpty())
    QFile::copy(path, QDir(keep).filePath(keepAs + ".pdf"));
  return {run("pdftotext", {"-layout", path, "-"}), run("pdfinfo", {path})};
}

// A line of Text holding Pieces in this order.
inline bool hasLine(const QString& text, const QStringList& pieces) {
  for (const QString& line : text.split('\n')) {
    qsizetype at = 0;
    bool all = true;
    for (const QString& piece : pieces) {
      at = line.indexOf(piece, at);
      if (at < 0) {
        all = false;
        break;
      }
      at += piece.size();
    }
    if (all) return true;
  }
  return false;
}

}  // namespace vexo::fiscal::testing
