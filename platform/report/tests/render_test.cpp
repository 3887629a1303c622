// Painting through Qt: PDF files read back with pdftotext, printing with a
// page range, the preview window beside a running timer, and sample pages
// as images.
#include "platform/report/fonts.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/tests/sample_report.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/testing/modal_watch.h"
#include "platform/testing/screenshot.h"

#include <memory>

namespace vexo::report {
namespace {

// The text of a PDF, one entry per page, as pdftotext reads it.
QStringList pdfPages(const QString& path) {
  QProcess p;
  // With -layout, columns stay on their lines. pdftotext ends each page with a form feed, and the
  // split on that character gives one entry per page.
  p.start("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"});
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
  // The text after the last form feed is empty and is dropped, so the count equals the page count.
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// Whether the texts appear in the given order.
::testing::AssertionResult inOrder(const QString& text, const QStringList& wanted) {
  // Each search starts after the previous match, so a repeated text must actually appear again
  // further on.
  qsizetype at = 0;
  for (const QString& w : wanted) {
    qsizetype found = text.indexOf(w, at);
    if (found < 0) return ::testing::AssertionFailure() << "\"" << w.toStdString() << "\" missing or out of order";
    at = found + w.size();
  }
  return ::testing::AssertionSuccess();
}

using namespace sample;

class Render : public ::testing::Test {
 protected:
  // Each test gets its own temporary directory, which is removed when the fixture ends.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QTemporaryDir dir_;
};

TEST_F(Render, ArialIsDrawnWithLiberationSans) {
  EXPECT_EQ(installedFamily("Arial"), "Liberation Sans");
  // QFontInfo reports the family that was actually resolved, so this check fails when the
  // Liberation fonts are missing.
  EXPECT_EQ(QFontInfo(qtFont(Font{})).family(), "Liberation Sans") << "fonts-liberation2 installed";
  EXPECT_EQ(QFontInfo(qtFont(Font{"Courier New", 10})).family(), "Liberation Mono");
}

TEST_F(Render, PdfShowsEveryTextInOrderOnNumberedPages) {
  auto rows = sampleRows(120);
  // The logo path names no file, so the picture draws nothing and the rest still prints.
  const Report report = salesReport(rows, dir_.filePath("no-logo.bmp"));
  const QString path = dir_.filePath("vendas.pdf");
  QString error;
  ASSERT_TRUE(writePdf(report, path, &error)) << error.toStdString();

  QStringList pages = pdfPages(path);
  ASSERT_GE(pages.size(), 3);
  QStringList wanted{"Relatório de Vendas (por Itens)", "Posto Quorvel Ltda",
                     "Relatório de Vendas entre 01/03/2024 e 31/03/2024", "Frentista: João da Silva"};
  for (const SaleRow& r : *rows) wanted << r.product;
  wanted << "Total:"
         << "R$ " + money(totalOf(*rows));
  // The pages are joined with form feeds so that the order check runs across page breaks.
  EXPECT_TRUE(inOrder(pages.join('\f'), wanted));

  const QString count = QString::number(pages.size());
  for (int p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p + 1);
    EXPECT_TRUE(inOrder(pages[p], {"Referência", "Produto", "Sub-Total"})) << "column heads on every page";
    // The footer shows "n de m" with m being the total number of pages, on every page.
    EXPECT_TRUE(inOrder(pages[p],
                        {"Página", QString("%1 de %2").arg(p + 1).arg(count), "Sistema Gerencial :: ", "31/03/2024"}));
  }

  // Written again from the same description: the same pages, the same total.
  ASSERT_TRUE(writePdf(report, path));
  // Writing again must give identical pages. This shows the running totals started afresh.
  EXPECT_EQ(pdfPages(path), pages);
}

TEST_F(Render, PdfWriteFailureLeavesNoFile) {
  QString error;
  // The parent directory does not exist, so writing cannot succeed.
  EXPECT_FALSE(writePdf(salesReport(sampleRows(3)), dir_.filePath("missing-dir/vendas.pdf"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(dir_.filePath("missing-dir/vendas.pdf")));
}

TEST_F(Render, PrinterPageRangeAndOrientation) {
  const Report report = salesReport(sampleRows(120));
  QPrinter printer(QPrinter::HighResolution);
  preparePrinter(printer, report);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir_.filePath("page2.pdf"));
  // Only page 2 is printed, and printTo returns the number of pages it printed.
  printer.setPrintRange(QPrinter::PageRange);
  printer.setFromTo(2, 2);
  ASSERT_EQ(printTo(printer, report), 1);
  QStringList pages = pdfPages(dir_.filePath("page2.pdf"));
  ASSERT_EQ(pages.size(), 1);
  // The page number keeps its place in the whole document, so the single page printed still reads
  // "2 de" followed by the total.
  EXPECT_TRUE(pages[0].contains(QRegularExpression("2 de \\d")));
  EXPECT_FALSE(pages[0].contains("Relatório de Vendas (por Itens)")) << "the title is on page 1 only";

  // Turned to landscape on the printer (the preview's button does this): fewer lines a page.
  auto allPages = [&](QPageLayout::Orientation orientation, const QString& name) {
    QPrinter whole(QPrinter::HighResolution);
    preparePrinter(whole, report);
    // The orientation is set after preparePrinter, so it overrides the one the report asks for.
    whole.setPageOrientation(orientation);
    whole.setOutputFormat(QPrinter::PdfFormat);
    whole.setOutputFileName(dir_.filePath(name));
    return printTo(whole, report);
  };
  const int portrait = allPages(QPageLayout::Portrait, "tall.pdf");
  EXPECT_EQ(portrait, 3);
  EXPECT_GT(allPages(QPageLayout::Landscape, "wide.pdf"), portrait);
  // The landscape PDF has as many pages as printTo reported for landscape.
  EXPECT_EQ(pdfPages(dir_.filePath("wide.pdf")).size(), allPages(QPageLayout::Landscape, "wide.pdf"));
}

TEST_F(Render, PreviewKeepsTheProgramsTimersRunning) {
  const Report report = salesReport(sampleRows(120));
  // The poll ticks while the modal preview is open; it is closed after 10
  // such ticks, or after 20 s when timers were held up.
  int ticksWhileOpen = 0;
  int shownPages = -1;
  vexo::testing::ModalWatch poll([&](QWidget* modal) {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(modal);
    // The watch may see other modal widgets, and only a print preview counts. Ticks before the
    // tenth only add to the count.
    if (!dialog || ++ticksWhileOpen < 10) return;
    EXPECT_EQ(dialog->windowTitle(), "Relatório :: Vendas");
    shownPages = dialog->findChild<QPrintPreviewWidget*>()->pageCount();
    dialog->close();
  });
  // execPreview blocks until the dialog is closed. The ticks can only come from events processed
  // while it is open.
  execPreview(report);
  // This flushes pending deleteLater calls, so a dialog that deletes itself is gone before the
  // next step.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_GE(ticksWhileOpen, 10) << "the poll went on while the modal preview was open";
  EXPECT_EQ(shownPages, 3);
  poll.stop();

  QPointer<QPrintPreviewDialog> open = openPreview(report);
  ASSERT_TRUE(open);
  EXPECT_TRUE(open->isVisible());
  // openPreview returns at once with a dialog that is not modal.
  EXPECT_FALSE(open->isModal()) << "returns at once and leaves the other windows usable";
  open->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The QPointer turns null only once the dialog has actually been deleted.
  EXPECT_TRUE(open.isNull()) << "the closed preview frees itself";
}

// 900 x 1000 on a desktop; on the forecourt's 1024 x 768 screen what it
// leaves, with the tool bar and the page whole.
TEST_F(Render, PreviewFitsTheScreenItOpensOnScreenshot) {
  const Report report = salesReport(sampleRows(10));
  QWidget onTheDesktop;
  onTheDesktop.show();
  QPointer<QPrintPreviewDialog> large = openPreview(report, &onTheDesktop);
  // On a large screen the preview opens at its full 900 by 1000.
  EXPECT_EQ(large->size(), QSize(900, 1000));
  large->close();

  QWidget onTheStation;
  vexo::testing::showOnStationScreen(&onTheStation, false);
  QPointer<QPrintPreviewDialog> small = openPreview(report, &onTheStation);
  // On the 1024 by 768 station screen, the dialog is made shorter than the screen.
  EXPECT_LT(small->height(), 768);
  vexo::testing::checkStationScreenshot(small, "report-preview-1024x768");
  small->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Render, SamplePageImage) {
  QImage logo(320, 120, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  {
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x6f, 0xb2));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 10, 100, 100), 18, 18);
    p.setPen(QColor(0x22, 0x2b, 0x36));
    p.setFont(qtFont({"Arial", 40, true}));
    p.drawText(QRectF(115, 0, 205, 120), Qt::AlignVCenter | Qt::AlignLeft, "Quorvel");
  }
  ASSERT_TRUE(logo.save(dir_.filePath("logo.png")));

  const Report report = salesReport(sampleRows(70), dir_.filePath("logo.png"));
  // Pages are rendered at 110 dots per inch.
  std::vector<QImage> images = renderImages(report, 110);
  ASSERT_EQ(images.size(), 2u);
  const QImage& first = images[0];
  // A4 is converted from millimetres to pixels and truncated: 210 / 25.4 × 110 ≈ 909.4 gives 909,
  // and 297 / 25.4 × 110 ≈ 1286.2 gives 1286.
  EXPECT_EQ(first.size(), QSize(int(210 / 25.4 * 110), int(297 / 25.4 * 110)));
  int inked = 0;
  // Every fourth pixel in each direction is sampled, and pixels darker than mid-grey are counted
  // as ink.
  for (int y = 0; y < first.height(); y += 4)
    for (int x = 0; x < first.width(); x += 4) inked += qGray(first.pixel(x, y)) < 128;
  EXPECT_GT(inked, 500) << "texts and rules were drawn";
  // Kept beside the test program for a look.
  const QDir out(QCoreApplication::applicationDirPath());
  first.save(out.filePath("report_sample_page1.png"));
  images.back().save(out.filePath("report_sample_last_page.png"));
  EXPECT_TRUE(writePdf(report, out.filePath("report_sample.pdf")));
}

}  // namespace
}  // namespace vexo::report
