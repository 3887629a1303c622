// Painting through Qt: PDF files read back with pdftotext, printing with a
// page range, the preview window beside a running timer, and sample pages
// as images.
#include "platform/report/fonts.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"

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

#include <memory>

namespace vexo::report {
namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "report_render_tests";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  return application;
}

// Brazilian money text for the sample rows (the station's formatter does this
// in the programs).
QString money(qint64 cents) {
  QString units = QString::number(cents / 100);
  for (int i = units.size() - 3; i > 0; i -= 3) units.insert(i, '.');
  return units + ',' + QString("%1").arg(cents % 100, 2, 10, QChar('0'));
}

struct SaleRow {
  QString reference, product, price, quantity;
  qint64 subtotal;
};

std::shared_ptr<std::vector<SaleRow>> sampleRows(int count) {
  static const char* const products[] = {"Óleo Lubrificante 20W50 1L", "Aditivo para Radiador", "Palheta Limpador 18\"",
                                         "Água Mineral 500ml", "Filtro de Ar Motor", "Fluido de Freio DOT 4"};
  auto rows = std::make_shared<std::vector<SaleRow>>();
  for (int i = 0; i < count; ++i)
    rows->push_back({QString("%1").arg(1001 + i), QString("%1 (%2)").arg(products[i % 6]).arg(i + 1, 3, 10, QChar('0')),
                     "12,500", QString("%1,000").arg(i % 4 + 1), qint64(1250 * (i % 4 + 1)) + i});
  return rows;
}

// A sales listing as the back office prints it.
Report salesReport(std::shared_ptr<std::vector<SaleRow>> rows, const QString& logoPath = {}) {
  const QColor ink(0x22, 0x2b, 0x36), soft(0x5b, 0x67, 0x75), shade(0xe9, 0xee, 0xf4), stripe(0xf6, 0xf8, 0xfa);
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  Report r;
  r.caption = "Relatório :: Vendas";
  r.now = [] { return QDateTime(QDate(2024, 3, 31), QTime(18, 5)); };

  Band title;
  title.name = "title";
  title.height = 30;
  title.add(label({0, 0, 140, 9}, "Relatório de Vendas (por Itens)").withFont({"Arial Black", 18}).colored(ink));
  title.add(label({0, 10, 140, 6}, "Posto Quorvel Ltda").points(12).bold().colored(ink));
  title.add(memo({0, 17, 140, 4.5}, QStringList{"Relatório de Vendas entre 01/03/2024 e 31/03/2024",
                                                  "Frentista: João da Silva"})
                .colored(soft));
  title.add(picture({146, 0, 40, 16}, logoPath).aligned(Qt::AlignRight | Qt::AlignTop));
  title.add(rule({0, 28, 186, 0.5}).colored(ink));
  r.title = title;

  Band heads;
  heads.name = "columnHeader";
  heads.height = 7;
  heads.add(box({0, 0.5, 186, 6}).filled(shade).frame(0));
  heads.add(label({2, 0.5, 24, 6}, "Referência").bold());
  heads.add(label({28, 0.5, 88, 6}, "Produto").bold());
  heads.add(label({116, 0.5, 20, 6}, "Preço").bold().aligned(right));
  heads.add(label({138, 0.5, 18, 6}, "Qnt.").bold().aligned(right));
  heads.add(label({158, 0.5, 26, 6}, "Sub-Total").bold().aligned(right));
  r.columnHeader = heads;

  DataBand detail;
  detail.rows = [rows](const Context&) { return int(rows->size()); };
  auto row = [rows](const Context& c) -> const SaleRow& { return (*rows)[size_t(c.row())]; };
  Band line;
  line.name = "detail";
  line.height = 5.5;
  line.add(box({0, 0, 186, 5.5}).filled(stripe).frame(0).shownWhen([](const Context& c) { return c.row() % 2 == 1; }));
  line.add(field({2, 0, 24, 5.5}, [row](const Context& c) { return row(c).reference; }));
  line.add(field({28, 0, 88, 5.5}, [row](const Context& c) { return row(c).product; }));
  line.add(field({116, 0, 20, 5.5}, [row](const Context& c) { return row(c).price; }).aligned(right));
  line.add(field({138, 0, 18, 5.5}, [row](const Context& c) { return row(c).quantity; }).aligned(right));
  line.add(field({158, 0, 26, 5.5}, [row](const Context& c) { return money(row(c).subtotal); }).aligned(right));
  detail.detail = line;
  detail.sums.push_back({"total", [row](const Context& c) { return row(c).subtotal; }});
  r.data.push_back(detail);

  Band summary;
  summary.name = "summary";
  summary.height = 12;
  summary.add(rule({120, 1, 66, 0.3}).colored(ink));
  summary.add(label({120, 3, 30, 6}, "Total:").points(11).bold());
  summary.add(field({150, 3, 34, 6}, [](const Context& c) { return "R$ " + money(c.total("total")); })
                  .points(11)
                  .bold()
                  .aligned(right));
  r.summary = summary;

  Band footer;
  footer.name = "pageFooter";
  footer.height = 9;
  footer.add(rule({0, 1, 186, 0.2}).colored(soft));
  footer.add(systemField({0, 3, 40, 5}, SystemValue::PageNumber, "Página %1 de %2").points(8).colored(soft));
  footer.add(label({43, 3, 100, 5}, "Sistema Gerencial :: www.quorvel.com.br")
                 .points(8)
                 .colored(soft)
                 .aligned(Qt::AlignCenter));
  footer.add(systemField({156, 3, 30, 5}, SystemValue::Date).points(8).colored(soft).aligned(right));
  r.pageFooter = footer;
  return r;
}

// The text of a PDF, one entry per page, as pdftotext reads it.
QStringList pdfPages(const QString& path) {
  QProcess p;
  p.start("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"});
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// Whether the texts appear in the given order.
testing::AssertionResult inOrder(const QString& text, const QStringList& wanted) {
  qsizetype at = 0;
  for (const QString& w : wanted) {
    qsizetype found = text.indexOf(w, at);
    if (found < 0) return testing::AssertionFailure() << "\"" << w.toStdString() << "\" missing or out of order";
    at = found + w.size();
  }
  return testing::AssertionSuccess();
}

qint64 totalOf(const std::vector<SaleRow>& rows) {
  qint64 sum = 0;
  for (const SaleRow& r : rows) sum += r.subtotal;
  return sum;
}

class Render : public testing::Test {
 protected:
  void SetUp() override {
    app();
    ASSERT_TRUE(dir_.isValid());
  }
  QTemporaryDir dir_;
};

TEST_F(Render, ArialIsDrawnWithLiberationSans) {
  EXPECT_EQ(installedFamily("Arial"), "Liberation Sans");
  EXPECT_EQ(QFontInfo(qtFont(Font{})).family(), "Liberation Sans") << "fonts-liberation2 installed";
  EXPECT_EQ(QFontInfo(qtFont(Font{"Courier New", 10})).family(), "Liberation Mono");
}

TEST_F(Render, PdfShowsEveryTextInOrderOnNumberedPages) {
  auto rows = sampleRows(120);
  const Report report = salesReport(rows, dir_.filePath("no-logo.bmp"));
  const QString path = dir_.filePath("vendas.pdf");
  QString error;
  ASSERT_TRUE(writePdf(report, path, &error)) << error.toStdString();

  QStringList pages = pdfPages(path);
  ASSERT_GE(pages.size(), 3);
  QStringList wanted{"Relatório de Vendas (por Itens)", "Posto Quorvel Ltda", "Relatório de Vendas entre 01/03/2024 e 31/03/2024",
                     "Frentista: João da Silva"};
  for (const SaleRow& r : *rows) wanted << r.product;
  wanted << "Total:" << "R$ " + money(totalOf(*rows));
  EXPECT_TRUE(inOrder(pages.join('\f'), wanted));

  const QString count = QString::number(pages.size());
  for (int p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p + 1);
    EXPECT_TRUE(inOrder(pages[p], {"Referência", "Produto", "Sub-Total"})) << "column heads on every page";
    EXPECT_TRUE(inOrder(pages[p], {"Página", QString("%1 de %2").arg(p + 1).arg(count), "Sistema Gerencial :: ",
                                   "31/03/2024"}));
  }

  // Written again from the same description: the same pages, the same total.
  ASSERT_TRUE(writePdf(report, path));
  EXPECT_EQ(pdfPages(path), pages);
}

TEST_F(Render, PdfWriteFailureLeavesNoFile) {
  QString error;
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
  printer.setPrintRange(QPrinter::PageRange);
  printer.setFromTo(2, 2);
  ASSERT_EQ(printTo(printer, report), 1);
  QStringList pages = pdfPages(dir_.filePath("page2.pdf"));
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains(QRegularExpression("2 de \\d")));
  EXPECT_FALSE(pages[0].contains("Relatório de Vendas (por Itens)")) << "the title is on page 1 only";

  // Turned to landscape on the printer (the preview's button does this): fewer lines a page.
  auto allPages = [&](QPageLayout::Orientation orientation, const QString& name) {
    QPrinter whole(QPrinter::HighResolution);
    preparePrinter(whole, report);
    whole.setPageOrientation(orientation);
    whole.setOutputFormat(QPrinter::PdfFormat);
    whole.setOutputFileName(dir_.filePath(name));
    return printTo(whole, report);
  };
  const int portrait = allPages(QPageLayout::Portrait, "tall.pdf");
  EXPECT_EQ(portrait, 3);
  EXPECT_GT(allPages(QPageLayout::Landscape, "wide.pdf"), portrait);
  EXPECT_EQ(pdfPages(dir_.filePath("wide.pdf")).size(), allPages(QPageLayout::Landscape, "wide.pdf"));
}

TEST_F(Render, PreviewKeepsTheProgramsTimersRunning) {
  const Report report = salesReport(sampleRows(120));
  int ticks = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] { ++ticks; });
  poll.start(10);

  int shownPages = -1;
  QTimer::singleShot(800, [&] {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Relatório :: Vendas");
    shownPages = dialog->findChild<QPrintPreviewWidget*>()->pageCount();
    dialog->close();
  });
  const int before = ticks;
  execPreview(report);
  EXPECT_GT(ticks - before, 10) << "the poll went on while the modal preview was open";
  EXPECT_EQ(shownPages, 3);

  QPointer<QPrintPreviewDialog> open = openPreview(report);
  ASSERT_TRUE(open);
  EXPECT_TRUE(open->isVisible());
  EXPECT_FALSE(open->isModal()) << "returns at once and leaves the other windows usable";
  open->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(open.isNull()) << "the closed preview frees itself";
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
  std::vector<QImage> images = renderImages(report, 110);
  ASSERT_EQ(images.size(), 2u);
  const QImage& first = images[0];
  EXPECT_EQ(first.size(), QSize(int(210 / 25.4 * 110), int(297 / 25.4 * 110)));
  int inked = 0;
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
