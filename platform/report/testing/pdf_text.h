#pragma once
// A report as a reader sees it, for tests: written to PDF and read back with
// pdftotext (columns kept on their lines) and pdfinfo. With
// VEXO_SCREENSHOT_DIR set, a PDF given a name is kept there.
//
//   const Pdf pdf = pdfOf(report, "TVendaRepFrm");
//   EXPECT_TRUE(hasLine(pdf.text, {"Total:", "R$ 69,65"}));
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/report/render.h"

namespace vexo::report::testing {

// The standard output of a tool of the poppler-utils.
inline QString toolOutput(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

struct Pdf {
  QString text, info;
};

inline Pdf pdfOf(const Report& report, const QString& keepAs = {}) {
  QTemporaryDir dir;
  const QString path = dir.filePath("report.pdf");
  QString error;
  EXPECT_TRUE(writePdf(report, path, &error)) << error.toStdString();
  if (const QString keep = qEnvironmentVariable("VEXO_SCREENSHOT_DIR"); !keep.isEmpty() && !keepAs.isEmpty())
    QFile::copy(path, QDir(keep).filePath(keepAs + ".pdf"));
  return {toolOutput("pdftotext", {"-layout", path, "-"}), toolOutput("pdfinfo", {path})};
}

// Whether a line of Text holds the Pieces in this order.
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

}  // namespace vexo::report::testing
