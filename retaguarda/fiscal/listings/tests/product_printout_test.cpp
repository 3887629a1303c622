// The product printout without windows: padding, the quantity to reorder,
// the column budget and the page positions.
#include <gtest/gtest.h>

#include "retaguarda/fiscal/listings/product_printout.h"

namespace vexo::fiscal {
namespace {

TEST(PadText, TrimsThenCutsOrPads) {
  struct Case {
    QString text;
    int width;
    Align align;
    QString padded;
  };
  // Text is trimmed first, then cut to the width keeping its start, or padded. Centring puts the
  // odd blank on the right: "ab" in 5 gets one blank before and two after, and "ESTQ." in 6 gets
  // none before and one after. Empty text becomes all blanks.
  const Case cases[] = {{"  ab ", 4, Align::Left, "ab  "},
                        {"ab", 4, Align::Right, "  ab"},
                        {"ab", 5, Align::Center, " ab  "},
                        {"ESTQ.", 6, Align::Center, "ESTQ. "},
                        {"OLEO LUBRIFICANTE", 4, Align::Right, "OLEO"},
                        {"", 3, Align::Left, "   "}};
  for (const Case& c : cases) EXPECT_EQ(PadText(c.text, c.width, c.align), c.padded) << c.text.toStdString();
  EXPECT_EQ(RepeatChar('-', 3), "---");
}

TEST(ProductPrintout, ReorderQuantityAndCells) {
  // A missing ideal is given as a null value rather than left out of the fields.
  auto product = [](const char* stock, const char* ideal) {
    return ProductFields{{"EST_ATUAL", db::Value(*Decimal::parse(stock))},
                         {"EST_IDEAL", ideal ? db::Value(*Decimal::parse(ideal)) : db::Value()}};
  };
  struct Case {
    const char* stock;
    const char* ideal;
    const char* cell;  // the column " Reposição de Estoque"
  };
  // Reorder is ideal minus stock when positive, else 0. With no ideal it is 0. A negative stock
  // asks for the whole ideal, so -3 against 10 gives 10, not 13. Fractions keep their decimals: 10
  // - 2,5 = 7,5, right-aligned in seven characters.
  const Case cases[] = {{"4", "10", "      6"},     // what is missing
                        {"12", "10", "      0"},    // nothing is
                        {"0", nullptr, "      0"},  // no ideal stock
                        {"-3", "10", "     10"},    // negative stock: the whole ideal
                        {"2.5", "10", "    7,5"}};
  const PrintColumn& reorder = printColumns()[columnOf(" Reposição de Estoque")];
  for (const Case& c : cases) EXPECT_EQ(listagem(reorder, product(c.stock, c.ideal)), c.cell) << c.stock;

  // The sale price prints two decimals right-aligned in nine characters. A null stock prints six
  // blanks, and a missing group prints ten.
  const ProductFields oil{{"PRC_VENDA", db::Value(*Decimal::parse("18.5"))}, {"EST_ATUAL", db::Value()}};
  EXPECT_EQ(listagem(printColumns()[columnOf("  Preço de Venda")], oil), "    18,50");
  EXPECT_EQ(listagem(printColumns()[columnOf("  Estoque")], oil), "      ") << "six blanks for no stock";
  EXPECT_EQ(listagem(printColumns()[columnOf("  Grupo")], oil), "          ");
}

TEST(ProductPrintout, ColumnsTakeTheirBudgetAndLeaveInReverseOrder) {
  ColumnChoice choice;
  // Starting from the full line, Nome leaves 38, Referência takes 14 to leave 24, and Estoque
  // takes 8 to leave 16, becoming the third column.
  const int name = columnOf("  Nome"), reference = columnOf("  Referência"), stock = columnOf("  Estoque");
  ASSERT_TRUE(choice.tick(name));
  EXPECT_EQ(choice.remaining(), 38);
  ASSERT_TRUE(choice.tick(reference));
  EXPECT_EQ(choice.remaining(), 24);
  EXPECT_TRUE(choice.tick(stock));
  EXPECT_EQ(choice.remaining(), 16);
  EXPECT_EQ(choice.position(stock), 3);
  // Only the column ticked last may leave. A refused untick keeps the column ticked and the budget
  // as it was.
  EXPECT_FALSE(choice.untick(reference)) << "only the last one ticked leaves";
  EXPECT_TRUE(choice.isTicked(reference));
  EXPECT_TRUE(choice.untick(stock));
  EXPECT_EQ(choice.remaining(), 24);

  ColumnChoice refused;
  refused.tick(name);
  refused.tick(reference);
  // After Nome and Referência, 24 characters remain. Fornecedor takes 11 to leave 13, and
  // Fabricante takes 11 to leave 2, so the price is refused. That leaves four columns and 2
  // characters.
  EXPECT_FALSE(refused.tick(columnOf("  Fornecedor")) && refused.tick(columnOf("  Fabricante")) &&
               refused.tick(columnOf("  Preço de Custo")))
      << "24 - 11 - 11 leaves 2, no room for a price";
  EXPECT_EQ(refused.columns().size(), 4);
  EXPECT_EQ(refused.remaining(), 2);
}

// The products' lines of a page: where each reference stands.
QList<int> linesHolding(const QStringList& page, const QString& prefix) {
  // Line numbers here are 1-based, to read the same as the page positions in the expectations.
  QList<int> out;
  for (int i = 0; i < page.size(); ++i)
    if (page[i].startsWith(prefix)) out << i + 1;
  return out;
}

TEST(ProductPrintout, SixtyProductsFillPageOneFromLineSixAndGoOnFromLineFive) {
  PrintoutPage page;
  page.columns = {columnOf("  Referência"), columnOf("  Nome")};
  page.station = "POSTO ESTRELA";
  page.now = QDateTime(QDate(2024, 5, 10), QTime(9, 0));
  for (int i = 1; i <= 60; ++i)
    page.products.push_back({{{"REFERENCIA", QString("P%1").arg(i, 2, 10, QChar('0'))}, {"NOME", "ITEM"}}, {}});
  const textprint::TextDocument doc = productPrintout(page);
  ASSERT_EQ(doc.pages().size(), 2u);
  const QStringList first = doc.pageLines(0), second = doc.pageLines(1);
  const QList<int> onFirst = linesHolding(first, " P"), onSecond = linesHolding(second, " P");
  ASSERT_EQ(onFirst.size(), 51);
  EXPECT_EQ(onFirst.first(), 6);
  EXPECT_EQ(onFirst.last(), 56);
  EXPECT_EQ(first[56], RepeatChar('-', 80));
  EXPECT_EQ(first[57], QString("Listagem de Produtos 10/05/2024 - Pagina No 1").leftJustified(52) + "Quorvel Software");
  EXPECT_EQ(second[2], "|REF.         |PRODUTO                     |");
  ASSERT_EQ(onSecond.size(), 9);
  EXPECT_EQ(onSecond.first(), 5);
  EXPECT_EQ(second[13], RepeatChar('-', 80)) << "the rule right after the last product";
  EXPECT_TRUE(second[14].startsWith("Listagem de Produtos 10/05/2024 - Pagina No 2"));
}

TEST(ProductPrintout, ThreeSerialUnitsTakeFiveLines) {
  PrintoutPage page;
  page.columns = {columnOf("  Nome")};
  page.serials = true;
  page.now = QDateTime(QDate(2024, 5, 10), QTime(9, 0));
  const db::Value later(QDateTime(QDate(2024, 5, 10), QTime(9, 0))),
      earlier(QDateTime(QDate(2024, 5, 9), QTime(23, 0)));
  page.products.push_back({{{"REFERENCIA", "B1"}, {"NOME", "BATERIA 60A"}},
                           {{"SN-001", later}, {"SN-002", earlier}, {"SN-003", db::Value()}}});
  page.products.push_back({{{"REFERENCIA", "F1"}, {"NOME", "FILTRO"}}, {}});
  const QStringList lines = productPrintout(page).pageLines(0);
  EXPECT_EQ(lines[5], " BATERIA 60A");
  const QString serialColumn(30, ' ');  // numbers from column 31, states two blanks after them
  EXPECT_EQ(lines[6], "   No de Serie Relacionados:  SN-001   - Em Garantia -");
  EXPECT_EQ(lines[7], serialColumn + "SN-002  - Sem Garantia -");
  EXPECT_EQ(lines[8], serialColumn + "SN-003");
  // A blank line closes a product's unit list before the next product.
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[10], " FILTRO");
}

TEST(ProductPrintout, ALongSerialListGoesOnOverThePageEnd) {
  PrintoutPage page;
  page.columns = {columnOf("  Nome")};
  page.serials = true;
  page.now = QDateTime(QDate(2024, 5, 10), QTime(9, 0));
  std::vector<SerialUnit> units;
  // Sixty units of one product overflow a page.
  for (int i = 1; i <= 60; ++i) units.push_back({QString("SN-%1").arg(i), db::Value()});
  page.products.push_back({{{"REFERENCIA", "B1"}, {"NOME", "BATERIA"}}, units});
  const textprint::TextDocument doc = productPrintout(page);
  ASSERT_EQ(doc.pages().size(), 2u);
  const QStringList first = doc.pageLines(0), second = doc.pageLines(1);
  EXPECT_TRUE(first[55].endsWith("SN-50"));
  EXPECT_EQ(first[56], RepeatChar('-', 80)) << "the footer stays clear";
  EXPECT_TRUE(second[4].endsWith("SN-51"));
  EXPECT_TRUE(second[13].endsWith("SN-60"));
}

}  // namespace
}  // namespace vexo::fiscal
