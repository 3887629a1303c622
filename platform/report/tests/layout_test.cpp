// Pagination and resolution of bands with fixed text measures: no painting.
#include "platform/report/layout.h"

#include <QAbstractTableModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace vexo::report {
namespace {

// Every character 2 mm wide at 10 points; lines 0.5 mm per point apart.
class FixedMetrics final : public TextMetrics {
 public:
  // Line spacing is half the point size: the default 9-point font gives 4.5 mm lines, which
  // matches the design height of the memos below, and 10 points gives 5 mm.
  double lineHeight(const Font& f) const override { return f.points * 0.5; }
  // Width is linear in the character count: 2 mm per character at 10 points and 1.8 mm at the
  // default 9. This lets the tests work out where a line wraps by counting characters.
  double width(const Font& f, const QString& text) const override { return text.size() * 0.2 * f.points; }
};

// With these exact measures, heights and positions are sums of round numbers, so the tests can
// compare them with EXPECT_DOUBLE_EQ.
const FixedMetrics kMetrics;
// This is the A4 portrait width less the default 12 mm left and right margins: 210 - 12 - 12 =
// 186.
constexpr double kBodyWidth = 186;

// Every other Band field keeps its default: always visible, not hideWhenEmpty and not
// keepWithNext.
Band band(QString name, double height, std::vector<Element> elements = {}) {
  Band b;
  b.name = std::move(name);
  b.height = height;
  b.elements = std::move(elements);
  return b;
}

// A listing of `rows` lines of 5 mm with page header, column header, a title
// and a footer "Página n de m" with the date.
Report listing(int rows) {
  Report r;
  r.caption = "Relatório :: Teste";
  // A fixed clock makes the Date system field print "05/03/2024" on every run.
  r.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30)); };
  r.pageHeader = band("pageHeader", 10, {label({0, 0, 100, 5}, "Posto Central")});
  r.title = band("title", 20, {label({0, 0, 120, 8}, "Listagem de Vendas").points(18)});
  r.columnHeader = band("columnHeader", 6, {label({0, 0, 40, 5}, "Produto"), label({150, 0, 36, 5}, "Subtotal")});
  // The footer's texts come last on each page in element order: "Página", the page number, "de m"
  // and the date. The first test relies on this when it checks the last four texts.
  r.pageFooter = band(
      "pageFooter", 8,
      {label({0, 2, 15, 5}, "Página"), systemField({15, 2, 10, 5}, SystemValue::PageNumber),
       systemField({25, 2, 15, 5}, SystemValue::PageCount, "de %1"), systemField({160, 2, 26, 5}, SystemValue::Date)});
  DataBand detail;
  detail.name = "detail";
  // The count is captured by value, so each run of the report asks for the same number of rows.
  detail.rows = [rows](const Context&) { return rows; };
  detail.detail = band("detail", 5, {field({0, 0, 60, 5}, [](const Context& c) {
                         // The row is zero-based and padded to three digits, so row 0 prints
                         // "Produto 001" and row 99 prints "Produto 100".
                         return QString("Produto %1").arg(c.row() + 1, 3, 10, QChar('0'));
                       })});
  r.data.push_back(detail);
  r.summary = band("summary", 10, {label({0, 2, 30, 5}, "Total:")});
  return r;
}

// The pointers point into page.bands, so they are valid only while that Page lives.
std::vector<const PlacedBand*> bandsNamed(const Page& page, const QString& name) {
  std::vector<const PlacedBand*> out;
  for (const PlacedBand& b : page.bands)
    if (b.name == name) out.push_back(&b);
  return out;
}

TEST(Pagination, ManyRowsFillPagesInOrderWithHeadersAndFooters) {
  const Report report = listing(100);
  const Layout layout = layOut(report, kMetrics);
  ASSERT_GE(layout.pages.size(), 3u);
  // The default page is A4 portrait, which is 297 mm tall.
  EXPECT_DOUBLE_EQ(layout.paper.height(), 297);

  // The footer stands at the bottom margin: 297 - 10 - 8 = 279.
  const double footerTop = 297 - report.page.margins.bottom() - 8;
  // This counts the rows across all pages. It checks that numbering goes on from one page to the
  // next with no row skipped or repeated.
  int next = 1;
  for (size_t p = 0; p < layout.pages.size(); ++p) {
    const Page& page = layout.pages[p];
    SCOPED_TRACE(testing::Message() << "page " << p + 1);
    ASSERT_EQ(bandsNamed(page, "pageFooter").size(), 1u);
    EXPECT_DOUBLE_EQ(bandsNamed(page, "pageFooter")[0]->top, footerTop);
    EXPECT_EQ(bandsNamed(page, "pageHeader").size(), 1u);
    EXPECT_EQ(bandsNamed(page, "columnHeader").size(), 1u);
    EXPECT_EQ(bandsNamed(page, "title").size(), p == 0 ? 1u : 0u);

    QStringList texts = pageTexts(page);
    // The page header is the first text even on page 1, because pageHeaderOnFirstPage defaults to
    // true.
    EXPECT_EQ(texts.first(), "Posto Central");
    EXPECT_EQ(texts.mid(texts.size() - 4), (QStringList{"Página", QString::number(p + 1),
                                                        "de " + QString::number(layout.pages.size()), "05/03/2024"}));
    for (const QString& t : texts)
      if (t.startsWith("Produto ")) {
        EXPECT_EQ(t, QString("Produto %1").arg(next++, 3, 10, QChar('0')));
      }

    auto rows = bandsNamed(page, "detail");
    ASSERT_FALSE(rows.empty());
    // The tolerance allows for rounding in the summed band heights.
    EXPECT_LE(rows.back()->top + rows.back()->height, footerTop + 1e-9) << "no band runs into the footer";
    if (p + 1 < layout.pages.size()) {
      // A detail band is 5 mm, so top + 10 is where the next row would end. If the last row starts
      // at 270, the next one would end at 280, which is past 279, so the page had to break.
      EXPECT_GT(rows.back()->top + 10, footerTop) << "a page breaks only when the next line does not fit";
    }
  }
  // next starts at 1 and goes up once per printed row, so 100 rows leave it at 101.
  EXPECT_EQ(next, 101) << "every row printed once";
  EXPECT_EQ(bandsNamed(layout.pages.back(), "summary").size(), 1u);
}

TEST(Pagination, EmptyReportAndFirstAndLastPageOptions) {
  Report report = listing(0);
  report.pageHeaderOnFirstPage = false;
  report.pageFooterOnLastPage = false;
  Layout one = layOut(report, kMetrics);
  // Even with zero rows, one page is still laid out.
  ASSERT_EQ(one.pages.size(), 1u) << "an empty report still prints its page";
  // That single page is both first and last, so both the page header and the footer drop out. The
  // detail band has no rows. What remains is the title, the column header and the summary.
  EXPECT_EQ(pageTexts(one.pages[0]), (QStringList{"Listagem de Vendas", "Produto", "Subtotal", "Total:"}));

  report = listing(100);
  report.pageHeaderOnFirstPage = false;
  report.pageFooterOnLastPage = false;
  Layout many = layOut(report, kMetrics);
  EXPECT_TRUE(bandsNamed(many.pages.front(), "pageHeader").empty());
  // The first page still gets its footer because it is not the last page. The header option is the
  // only one that applies to it.
  EXPECT_EQ(bandsNamed(many.pages.front(), "pageFooter").size(), 1u);
  EXPECT_EQ(bandsNamed(many.pages[1], "pageHeader").size(), 1u);
  EXPECT_TRUE(bandsNamed(many.pages.back(), "pageFooter").empty());
  EXPECT_FALSE(pageTexts(many.pages.back()).contains("Página"));
}

TEST(Pagination, LineThatFitsNoMoreAfterTheTitleStartsTheNextPage) {
  Report report = listing(3);
  // The body is 297 - 10 - 10 = 277 mm. Taking away the page header (10), the title (250), the
  // column header (6) and the footer (8) leaves 3 mm, which is less than one 5 mm row.
  report.title->height = 250;  // leaves 3 mm of the first page's body
  Layout layout = layOut(report, kMetrics);
  ASSERT_EQ(layout.pages.size(), 2u);
  EXPECT_TRUE(bandsNamed(layout.pages[0], "detail").empty());
  EXPECT_EQ(bandsNamed(layout.pages[1], "detail").size(), 3u);
  const double footerTop = bandsNamed(layout.pages[0], "pageFooter")[0]->top;
  // Every band on page 1 except the footer must end above the footer.
  for (const PlacedBand& b : layout.pages[0].bands) {
    if (b.name == "pageFooter") continue;
    EXPECT_LE(b.top + b.height, footerTop + 1e-9) << b.name.toStdString();
  }
}

TEST(Pagination, LandscapeAndMargins) {
  Report report = listing(60);
  report.page.orientation = QPageLayout::Landscape;
  report.page.margins = QMarginsF(20, 15, 20, 15);
  Layout layout = layOut(report, kMetrics);
  // Landscape swaps the A4 sides, giving 297 by 210.
  EXPECT_DOUBLE_EQ(layout.paper.width(), 297);
  EXPECT_DOUBLE_EQ(layout.paper.height(), 210);
  EXPECT_GE(layout.pages.size(), 3u) << "fewer lines fit on a landscape page";
  const Page& first = layout.pages[0];
  // The page header starts at the new top margin.
  EXPECT_DOUBLE_EQ(bandsNamed(first, "pageHeader")[0]->top, 15);
  // Elements are placed relative to their band inside the margins, so nothing starts left of the
  // 20 mm margin.
  for (const Item& it : first.items) EXPECT_GE(it.rect.left(), 20);
  // The footer sits at 210 - 15 - 8 = 187.
  EXPECT_DOUBLE_EQ(bandsNamed(first, "pageFooter")[0]->top, 210 - 15 - 8);
}

// A summary band: "Informações:" above a memo of filter lines, "Total:" below it.
Report withMemo(QStringList lines) {
  Report r;
  Band summary = band("summary", 12);
  summary.add(label({0, 0, 40, 4}, "Informações:"));
  // A design height of 4.5 mm holds exactly one 9-point line.
  summary.add(memo({0, 4, 100, 4.5}, lines));
  // This label starts at 8.5, which is the memo's bottom edge (4 + 4.5), so it counts as lying
  // below the memo.
  summary.add(label({0, 8.5, 30, 3.5}, "Total:"));
  summary.add(label({120, 0, 30, 4}, "R$ 10,00"));  // beside the memo: stays where it is
  r.summary = summary;
  // Each case gets a one-page report with a footer.
  r.pageFooter = band("pageFooter", 8, {label({0, 0, 20, 5}, "Página")});
  return r;
}

TEST(Bands, MemoGrowsTheBandAndMovesWhatLiesBelow) {
  // 62 characters of 1.8 mm: wraps once at the 100 mm width, between words
  const QString longLine = "Cliente: Ana Maria da Silva Pereira Ana Maria da Silva Pereira";
  struct Case {
    QStringList lines;
    int drawnLines;
    double growth;
  } cases[] = {
      {{}, 0, 0},                // empty memo: switched off, design height
      {{"Cliente: Ana"}, 1, 0},  // one line fits the design height
      {{"Cliente: Ana", "CNPJ: 1", "Nº Nota: 7"}, 3, 3 * 4.5 - 4.5},
      {{longLine}, 2, 2 * 4.5 - 4.5},  // a long line wraps at the memo's width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.join('|').toStdString());
    // Case by case: three lines need 13.5 mm against 4.5, so the band grows by 9. The long line is
    // 62 × 1.8 = 111.6 mm, which is more than 100, so it wraps into two lines and the band grows
    // by 4.5.
    Layout layout = layOut(withMemo(c.lines), kMetrics);
    const Page& page = layout.pages[0];
    auto summary = bandsNamed(page, "summary");
    ASSERT_EQ(summary.size(), 1u);
    // The band grows by exactly the extra memo height.
    EXPECT_DOUBLE_EQ(summary[0]->height, 12 + c.growth);
    const double top = summary[0]->top;
    int memoLines = 0;
    for (const Item& it : page.items) {
      // Each Lines item holds the wrapped lines it draws, so summing their sizes counts the lines
      // that were printed.
      if (it.kind == Item::Kind::Lines) memoLines += int(it.lines.size());
      if (it.text == "Total:") {
        // "Total:" moves down by the same growth as the band.
        EXPECT_DOUBLE_EQ(it.rect.top() - top, 8.5 + c.growth);
      }
      if (it.text == "R$ 10,00") {
        EXPECT_DOUBLE_EQ(it.rect.top() - top, 0);
      }
    }
    EXPECT_EQ(memoLines, c.drawnLines);
  }
}

TEST(Bands, MemosBelowMemosAddUp) {
  Report r;
  Band two = band("two", 10);
  two.add(memo({0, 0, 100, 4.5}, QStringList{"a", "b", "c"}));  // grows by 9
  two.add(memo({0, 5, 100, 4.5}, QStringList{"d", "e"}));       // moves by 9, grows by 4.5
  two.add(label({0, 9.5, 30, 0.5}, "end"));                     // moves by 13.5
  r.summary = two;
  const Page page = layOut(r, kMetrics).pages[0];
  // The band grows by the 9 mm from the first memo plus the 4.5 mm from the second.
  EXPECT_DOUBLE_EQ(page.bands[0].height, 10 + 13.5);
  for (const Item& it : page.items) {
    if (it.text == "end") {
      // There is no page header here, so the summary is the page's first band and starts at the
      // default 10 mm top margin.
      EXPECT_DOUBLE_EQ(it.rect.top(), r.page.margins.top() + 9.5 + 13.5);
    }
  }
  // pageTexts lists memo lines and labels together, in element order.
  EXPECT_EQ(pageTexts(page), (QStringList{"a", "b", "c", "d", "e", "end"}));
}

TEST(Bands, MemoTallerThanAPageIsCutBetweenLines) {
  QStringList names, values;
  for (int i = 1; i <= 150; ++i) {
    // Each name is 20 characters, which is 36 mm at 9 points. That is under the 90 mm width, so no
    // name wraps and the lines map one to one onto the 150 names.
    names << QString("   Bico %1: Gasolina").arg(i, 2, 10, QChar('0'));
    values << QString("%1,000").arg(i);
  }
  Report r = withMemo({});
  r.columnHeader = band("columnHeader", 6, {label({0, 0, 40, 5}, "Encerrantes")});
  Band columns = band("columns", 5);
  columns.add(memo({0, 0, 90, 5}, names));
  // The values column is right-aligned and starts beside the names, at the same top.
  columns.add(memo({100, 0, 86, 5}, values).aligned(Qt::AlignRight));
  DataBand data;
  data.detail = columns;
  r.data.push_back(data);

  // At 4.5 mm a line, one page holds at most 58 lines: 277 - 6 (column header) - 8 (footer) leaves
  // 263 mm. 150 lines therefore need at least three pages.
  Layout layout = layOut(r, kMetrics);
  ASSERT_GE(layout.pages.size(), 3u);
  QStringList seen;
  for (const Page& page : layout.pages) {
    EXPECT_EQ(bandsNamed(page, "columnHeader").size(), 1u) << "the column header repeats";
    std::vector<const Item*> memos;
    for (const Item& it : page.items)
      if (it.kind == Item::Kind::Lines) memos.push_back(&it);
    ASSERT_EQ(memos.size(), 2u) << "both columns on every page";
    // Both memos are cut at the same line, so each page shows matching names and values.
    EXPECT_EQ(memos[0]->lines.size(), memos[1]->lines.size()) << "names and values stay side by side";
    EXPECT_DOUBLE_EQ(memos[0]->rect.top(), memos[1]->rect.top());
    EXPECT_LE(memos[0]->rect.bottom(), bandsNamed(page, "pageFooter")[0]->top + 1e-9);
    seen << memos[0]->lines;
  }
  EXPECT_EQ(seen, names) << "every line once, in order";
}

TEST(Bands, HiddenElementsAndBands) {
  Report r;
  DataBand notes;
  notes.rows = [](const Context&) { return 3; };
  Band note = band("note", 6);
  note.add(field({0, 0, 50, 5}, [](const Context& c) { return QString("Nota %1").arg(c.row() + 1); }));
  // Only the second note (row 1) shows the cancelled mark.
  note.add(label({150, 0, 30, 5}, "[CANCELADA]").shownWhen([](const Context& c) { return c.row() == 1; }));
  notes.detail = note;
  // A band whose only value is empty on the first note: switched off, and the next band moves up.
  Band period = band("period", 5);
  // Only data elements are weighed for hideWhenEmpty, so the "Período:" label alone does not keep
  // the band shown.
  period.hideWhenEmpty = true;
  period.add(label({0, 0, 30, 5}, "Período:"));
  // Inside the child band, row(0) is the note's row, so only note 1 gets an empty period.
  period.add(field({30, 0, 50, 5}, [](const Context& c) { return c.row(0) == 0 ? QString() : "01/03 a 31/03"; }));
  DataBand periodBand;
  periodBand.detail = period;
  notes.children.push_back(periodBand);
  r.data.push_back(notes);

  Layout layout = layOut(r, kMetrics);
  const Page& page = layout.pages[0];
  EXPECT_EQ(pageTexts(page), (QStringList{"Nota 1", "Nota 2", "[CANCELADA]", "Período:", "01/03 a 31/03", "Nota 3",
                                          "Período:", "01/03 a 31/03"}));
  ASSERT_GE(page.bands.size(), 2u);
  // bands[0] is note 1. Because note 1's period is hidden, the next band placed is note 2.
  EXPECT_EQ(page.bands[1].name, "note") << "the empty period band of note 1 takes no room";
  // Note 2 follows note 1 directly, 6 mm lower, which is the note band's height.
  EXPECT_DOUBLE_EQ(page.bands[1].top, page.bands[0].top + 6);
}

// Notes with items (sub-detail); each note's items have a heading, a
// per-note subtotal and the report a grand total.
struct Sales {
  std::vector<std::vector<qint64>> items;  // centavos of each note's items
};

// The amount is split into whole units and zero-padded cents: 100000 gives "1000,00" and 250 gives
// "2,50".
QString money(qint64 cents) { return QString("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar('0')); }

Report salesReport(std::shared_ptr<const Sales> sales) {
  Report r;
  DataBand notes;
  // The outer band has one row per note.
  notes.rows = [sales](const Context&) { return int(sales->items.size()); };
  notes.detail =
      band("note", 5, {field({0, 0, 40, 5}, [](const Context& c) { return QString("Nota %1").arg(c.row() + 1); })});
  DataBand items;
  // The count is asked for at the note's level, so c.row() here is the note index and not an item
  // index.
  items.rows = [sales](const Context& c) { return int(sales->items[size_t(c.row())].size()); };
  items.header.push_back(band("itemsHeading", 5, {label({10, 0, 40, 5}, "Sub-Total")}));
  items.detail = band("item", 5, {field({10, 0, 40, 5}, [sales](const Context& c) {
                        // row(0) is the note and row(1) is the item within it.
                        return money(sales->items[size_t(c.row(0))][size_t(c.row(1))]);
                      })});
  // Items worth zero are not printed, so note 3's zero item leaves no line.
  items.detail.visible = [sales](const Context& c) { return sales->items[size_t(c.row(0))][size_t(c.row(1))] != 0; };
  AmountFn amount = [sales](const Context& c) { return sales->items[size_t(c.row(0))][size_t(c.row(1))]; };
  // "note" starts again for each note's group of items. "all" runs through the whole report.
  items.sums = {{"note", amount, true}, {"all", amount, false}};
  // The footer prints after a note's last item and reads the per-note total at that point.
  items.footer.push_back(band("noteTotal", 5, {field({10, 0, 60, 5}, [](const Context& c) {
                                return "Total Nota: " + money(c.total("note"));
                              })}));
  notes.children.push_back(items);
  r.data.push_back(notes);
  r.summary =
      band("summary", 5, {field({0, 0, 60, 5}, [](const Context& c) { return "Total: " + money(c.total("all")); })});
  return r;
}

TEST(Totals, SubtotalsPerNoteAndTotalResetOnEveryRun) {
  // Note 2 has no items, so neither its heading nor its total prints. "Nota 2" is followed
  // directly by "Nota 3".
  auto sales = std::make_shared<Sales>(Sales{{{100000, 200000}, {}, {50000, 0, 250}}});
  const Report report = salesReport(sales);
  const QStringList expected{"Nota 1", "Sub-Total", "1000,00", "2000,00", "Total Nota: 3000,00", "Nota 2",
                             "Nota 3", "Sub-Total", "500,00",  "2,50",    "Total Nota: 502,50",  "Total: 3502,50"};
  EXPECT_EQ(pageTexts(layOut(report, kMetrics).pages[0]), expected);
  // The same description is laid out a second time. Without the reset, the totals would double to
  // 7005,00.
  EXPECT_EQ(pageTexts(layOut(report, kMetrics).pages[0]), expected) << "a reprint sums afresh";
}

TEST(Totals, HeadingKeepsWithItsFirstLine) {
  // A title that leaves room for the note and its items heading, not for its first item.
  auto sales = std::make_shared<Sales>(Sales{{{100, 200}}});
  Report report = salesReport(sales);
  // Of the 277 mm body, 12 mm remain. The note (5) and the heading (5) fit in that space, but the
  // first item would need another 5.
  report.title = band("title", 265);
  Layout layout = layOut(report, kMetrics);
  ASSERT_EQ(layout.pages.size(), 2u);
  EXPECT_EQ(layout.pages[0].bands.back().name, "note");
  // The heading keeps with its first item, so it moves to page 2 even though it would have fit on
  // page 1.
  EXPECT_EQ(layout.pages[1].bands.front().name, "itemsHeading");
  EXPECT_EQ(layout.pages[1].bands[1].name, "item");
}

TEST(Elements, PicturesFromFilesMayBeMissing) {
  QTemporaryDir dir;
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::blue);
  const QString path = dir.filePath("logo.png");
  ASSERT_TRUE(logo.save(path));
  Report r;
  r.title = band("title", 20,
                 {picture({150, 0, 36, 18}, path).aligned(Qt::AlignRight | Qt::AlignTop),
                  picture({100, 0, 36, 18}, dir.filePath("missing.bmp")), picture({50, 0, 36, 18}, QString())});
  Layout layout = layOut(r, kMetrics);
  std::vector<const Item*> pictures;
  for (const Item& it : layout.pages[0].items)
    if (it.kind == Item::Kind::Picture) pictures.push_back(&it);
  ASSERT_EQ(pictures.size(), 1u) << "missing pictures draw nothing";
  // The item holds the loaded picture at its own pixel size.
  EXPECT_EQ(pictures[0]->image.size(), QSize(40, 20));
}

TEST(Elements, ModelRowsAndTexts) {
  // A minimal read-only table model: row r, column c shows "r:c".
  class Table final : public QAbstractTableModel {
   public:
    int rowCount(const QModelIndex& = {}) const override { return 3; }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    QVariant data(const QModelIndex& i, int role) const override {
      return role == Qt::DisplayRole ? QVariant(QString("%1:%2").arg(i.row()).arg(i.column())) : QVariant();
    }
  } table;
  Report r;
  DataBand rows;
  // modelRows takes its count from the model's rowCount, which is 3 here.
  rows.rows = modelRows(&table);
  // Column 1 is read through DisplayRole, so rows 0 to 2 give "0:1", "1:1" and "2:1".
  rows.detail = band("row", 5, {field({0, 0, 20, 5}, modelText(&table, 1))});
  r.data.push_back(rows);
  EXPECT_EQ(pageTexts(layOut(r, kMetrics).pages[0]), (QStringList{"0:1", "1:1", "2:1"}));
}

TEST(Wrapping, LinesBreakAtWordsAndKeepLeadingBlanks) {
  Font f;
  // At 10 points each character is 2 mm, so a 40 mm width holds 20 characters.
  f.points = 10;  // 2 mm per character
  struct Case {
    QString line;
    double width;
    QStringList expected;
  } cases[] = {
      {"Total: 10", 40, {"Total: 10"}},
      {"", 40, {""}},
      {"Bico Autorizado retirado do suporte", 40, {"Bico Autorizado", "retirado do suporte"}},
      {"   Bico 01: Gasolina Comum", 30, {"   Bico 01:", "Gasolina Comum"}},
      {"Abastecimento", 10, {"Abast", "ecime", "nto"}},
  };
  // Traced through the cases: "Bico Autorizado" is 15 characters, and adding " retirado" would
  // reach 24, which is more than 20. At 30 mm (15 characters), "   Bico 01:" is 11 characters and
  // the next word would bring it to 20. A single word wider than 5 characters is cut inside the
  // word.
  for (const Case& c : cases) EXPECT_EQ(wrapLine(c.line, c.width, f, kMetrics), c.expected) << c.line.toStdString();
}

}  // namespace
}  // namespace vexo::report
