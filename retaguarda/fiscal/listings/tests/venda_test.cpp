// The sales listing offscreen on a real station database: orders written as
// the island and the back office write them, listed by period, attendant,
// customer and group, with the warranty states and the printout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "db/testing/gtest_qt.h"
#include "platform/report/testing/caught_reports.h"
#include "platform/report/testing/pdf_text.h"
#include "retaguarda/fiscal/tests/inventory_fixture.h"
#include "retaguarda/fiscal/common/warranty.h"
#include "retaguarda/fiscal/listings/tests/listing_report.h"
#include "retaguarda/fiscal/listings/venda_list.h"
#include "platform/testing/screenshot.h"

namespace vexo::fiscal::testing {
namespace {

using data::Command;
using report::testing::hasLine;
using report::testing::Pdf;
using report::testing::pdfOf;

// Fixture: SetUp seeds one attendant, two customers, a group and four orders around the end of
// March, then opens the sales listing. Helpers write orders and items, set the period and pick a
// customer.
class VendaTest : public InventoryTest {
 public:
  TVendaListFrm* window = nullptr;
  qint64 joao = 0, maria = 0, ana = 0, oils = 0;

  void SetUp() override {
    InventoryTest::SetUp();
    exec("insert into FRENTISTA (ID_FRENTISTA, NOME) values (1, 'ANA')");
    // The attendant's key is read back from COD_FRENTISTA, not from the ID_FRENTISTA just written.
    ana = stored("select max(COD_FRENTISTA) from FRENTISTA").toInt64();
    joao = addCustomer("JOÃO DA SILVA");
    maria = addCustomer("MARIA TRANSPORTES");
    exec("insert into GRUPOP (NOME) values ('LUBRIFICANTES')");
    oils = stored("select max(CODGRUPOP) from GRUPOP").toInt64();
    // Two island coupons of one oil at one price, and an invoice to MARIA.
    item(order("2D", "2024-03-05 10:00:00"), "7891", "ÓLEO 20W50", "2", "18.500", "37.00", oils);
    // The second oil coupon is ANA's, so the attendant filter keeps only its single unit.
    item(order("2D", "2024-03-06 11:00:00", ana), "7891", "ÓLEO 20W50", "1", "18.500", "18.50", oils);
    // An invoice (issuer "1") to MARIA at the last instant of March, which a period ending on day
    // 31 still includes.
    item(order("1", "2024-03-31 23:59:59.9990", -1, maria), "7892", "FILTRO DE AR", "1", "45.000", "45.00");
    // A coupon at the following midnight, outside March; only a search with no period takes it in,
    // giving 2+1+5 = 8 oils for 37.00+18.50+92.50 = 148.00.
    item(order("2D", "2024-04-01 00:00:00"), "7891", "ÓLEO 20W50", "5", "18.500", "92.50", oils);
    window = open<TVendaListFrm>("ListagemdeVendas1");
    ASSERT_TRUE(window);
  }
  qint64 addCustomer(const QString& name) {
    exec("insert into CADASTRO (NOME, TIPO) values (:N, 'C')", {{"N", name}});
    return stored("select max(CODCLI) from CADASTRO").toInt64();
  }
  // The seller defaults to -1 and the customer to null; payment, print and closing flags are all
  // 1.
  qint64 order(const QString& issuer, const QString& when, qint64 seller = -1, const db::Value& customer = {}) {
    exec(
        "insert into PEDIDOS (COD_VEND, COD_CLI_DESTINATARIO, EMITENTE_NF, COD_FORMA_PGT, IMP_OK, FIM_PED, "
        "COD_CAIXA_OP_CL, DATAHORA) values (:V, :C, :E, 1, 1, 1, 1, :D)",
        {{"V", seller}, {"C", customer}, {"E", issuer}, {"D", when}});
    return stored("select max(COD_PEDIDOS) from PEDIDOS").toInt64();
  }
  void item(qint64 order, const QString& reference, const QString& name, const char* quantity, const char* price,
            const char* subtotal, const db::Value& group = {}, const db::Value& warranty = {}) {
    exec(
        "insert into PEDIDOS_ITENS (COD_PEDIDOS, REF_PRODUTOS, PRODUTO, QUANTIDADE, PRC_VENDA, SUBTOTAL, COD_GRUPOP, "
        "FIM_GARANTIA_APOS_VENDA) values (:O, :R, :N, :Q, :P, :S, :G, :W)",
        {{"O", order},
         {"R", reference},
         {"N", name},
         {"Q", quantity},
         {"P", price},
         {"S", subtotal},
         {"G", group},
         {"W", warranty}});
  }
  void period(const QString& from, const QString& to) {
    window->filterEdit("DateEdit1")->setText(from);
    window->filterEdit("DateEdit2")->setText(to);
  }
  // Reference, quantity and amount of each listed line.
  QStringList lines() const {
    QStringList out;
    // Columns 0, 3 and 5 are taken as the grid displays them, with comma decimals such as "55,50".
    const QStringList refs = gridColumn(window->DBGrid1(), 0), qty = gridColumn(window->DBGrid1(), 3),
                      sums = gridColumn(window->DBGrid1(), 5);
    for (int i = 0; i < refs.size(); ++i) out << refs[i] + " " + qty[i] + " " + sums[i];
    return out;
  }
  void pickCustomer(const QString& name) {
    withModal([&] { window->pickFilter("Edit1"); },
              [&](QWidget* modal) {
                auto* picker = picker_cast(modal);
                ASSERT_TRUE(picker);
                // Picks by locating the NOME in the picker's query, and fails the test if it is
                // not offered.
                ASSERT_TRUE(picker->QrySelect()->locate("NOME", name));
                picker->OkBtnClick();
              });
  }
};

TEST_F(VendaTest, OrderFiltersChooseTheOrdersAndLikeItemsMakeOneLine) {
  struct Case {
    const char* what;
    std::function<void()> set;
    QStringList lines;
  };
  const Case cases[] = {
      {"March, both coupons in one line", [] {}, {"7891 3,000 55,50", "7892 1,000 45,00"}},
      {"seller ANA", [&] { pick(window->filterList("DBLookupComboBox1"), "ANA"); }, {"7891 1,000 18,50"}},
      {"group LUBRIFICANTES",
       [&] { pick(window->filterList("DBLookupComboBox2"), "LUBRIFICANTES"); },
       {"7891 3,000 55,50"}},
      {"customer MARIA", [&] { pickCustomer("MARIA TRANSPORTES"); }, {"7892 1,000 45,00"}},
      {"one date alone sets no period",
       [&] { window->filterEdit("DateEdit1")->clear(); },
       {"7891 8,000 148,00", "7892 1,000 45,00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from Limpar and the March period, then changes one filter.
    click(Command::Limpar);
    period("01/03/2024", "31/03/2024");
    c.set();
    click(Command::Gerar);
    EXPECT_EQ(lines(), c.lines);
  }
}

// A group or subgroup chosen after Gerar leaves the result, and what its
// printout names, as generated; the attendant withdraws it.
TEST_F(VendaTest, AGroupChosenAfterGerarKeepsTheResultUntilGerarRunsAgain) {
  // MOTOR is added here under the fixture's group, for the subgroup combo.
  exec("insert into SUBGRUPOP (CODGRUPOP, NOME) values (:G, 'MOTOR')", {{"G", oils}});
  period("01/03/2024", "31/03/2024");
  click(Command::Gerar);
  const QStringList march = lines();
  ASSERT_EQ(march.size(), 2);
  EXPECT_EQ(window->stripText(), "  Listagem de Itens Vendidos");

  pick(window->filterList("DBLookupComboBox2"), "LUBRIFICANTES");
  pick(window->filterList("DBLookupComboBox3"), "MOTOR");
  // Picking a group and subgroup after Gerar leaves the shown rows and the strip text as they
  // were.
  EXPECT_TRUE(window->resultShown());
  EXPECT_EQ(lines(), march);
  EXPECT_EQ(window->stripText(), "  Listagem de Itens Vendidos");
  const std::optional<report::Report> shown = report::testing::reportShownBy([&] { click(Command::Imprimir); });
  ASSERT_TRUE(shown);
  const Pdf pdf = pdfOf(*shown, "TVendaRepFrm-kept");
  // The printout follows the generated result: no group line, and a total of 55.50 + 45.00 =
  // 100,50.
  EXPECT_FALSE(pdf.text.contains("Grupo:")) << "the printout names the filters of what it lists";
  EXPECT_TRUE(hasLine(pdf.text, {"Total:", "R$ 100,50"}));

  // Index 0 empties the subgroup, so the next Gerar filters by group alone.
  window->filterList("DBLookupComboBox3")->setCurrentIndex(0);
  click(Command::Gerar);
  EXPECT_EQ(lines(), (QStringList{"7891 3,000 55,50"}));
  pick(window->filterList("DBLookupComboBox1"), "ANA");
  // Picking an attendant, unlike a group, hides the result and changes the strip back.
  EXPECT_FALSE(window->resultShown()) << "an attendant withdraws it";
  EXPECT_EQ(window->stripText(), "  Listagem de Vendas");
}

// Enter in the customer box: on to the group with a registered customer;
// one deleted since it was picked is not found, and the focus stays.
TEST_F(VendaTest, EnterInTheCustomerBoxFindsThePickedCustomer) {
  QLineEdit* customer = window->filterEdit("Edit1");
  pickCustomer("MARIA TRANSPORTES");
  // The picker has closed, so the main window is made active again for setFocus to take hold.
  QApplication::setActiveWindow(principal->window());  // the picker has closed
  customer->setFocus();
  QTest::keyClick(customer, Qt::Key_Return);
  // Enter with a customer that is still registered moves the focus on to the group combo.
  EXPECT_EQ(QApplication::focusWidget(), window->filterList("DBLookupComboBox2"));

  pickCustomer("JOÃO DA SILVA");
  // The customer is deleted after being picked, so Enter finds nothing, shows an information box
  // and keeps the focus.
  exec("delete from CADASTRO where CODCLI = :C", {{"C", joao}});
  QApplication::setActiveWindow(principal->window());
  customer->setFocus();
  prompt.boxes.clear();
  QTest::keyClick(customer, Qt::Key_Return);
  ASSERT_EQ(boxTexts(), QStringList{"Cadastro Não Encontrado!"});
  EXPECT_EQ(prompt.boxes[0].title, "Informação");
  EXPECT_EQ(prompt.boxes[0].icon, ui::Icon::Information);
  EXPECT_EQ(QApplication::focusWidget(), customer);
}

// The initial date: a date left holding no date keeps the focus; Esc closes.
// A Gerar that fails says "Erro: Verifique dados digitados", sends the
// operator to the attendant, and leaves the cause in the audit log.
TEST_F(VendaTest, DatesAndAFailedGerarBringTheOperatorBack) {
  QLineEdit* from = window->filterEdit("DateEdit1");
  from->setFocus();
  from->selectAll();
  // Text that is not a valid date; Enter keeps the focus in the box.
  QTest::keyClicks(from, "3102202");
  prompt.boxes.clear();
  QTest::keyClick(from, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(boxTexts(), QStringList{"Digite uma Data valida"});
  EXPECT_EQ(QApplication::focusWidget(), from);
  from->selectAll();
  QTest::keyClicks(from, "01032024");

  // Dropping a column the listing reads makes Gerar's query fail.
  execBlock("alter table PEDIDOS_ITENS drop FIM_GARANTIA_APOS_VENDA");
  prompt.boxes.clear();
  period("01/03/2024", "31/03/2024");
  click(Command::Gerar);
  ASSERT_EQ(boxTexts(), QStringList{"Erro: Verifique dados digitados"});
  EXPECT_FALSE(window->resultShown());
  // After the failure, the focus goes to the attendant combo.
  EXPECT_EQ(QApplication::focusWidget(), window->filterList("DBLookupComboBox1"));
  EXPECT_TRUE(log().contains("Erro :: Falha na listagem \"Listagem :: Vendas\"")) << log().toStdString();
  EXPECT_TRUE(log().contains("FIM_GARANTIA_APOS_VENDA")) << "with the database's own text";

  // A QPointer turns null if closing deletes the frame, so the check below is valid either way.
  QPointer<QWidget> frame = window->parentWidget();
  from->setFocus();
  QTest::keyClick(from, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(frame.isNull() || !frame->isVisible()) << "Esc in the initial date closes the window";
  // The test drops its pointer to the closed window.
  window = nullptr;
}

TEST_F(VendaTest, AnEmptiedCustomerBoxDropsTheCustomerFilter) {
  period("01/03/2024", "31/03/2024");
  pickCustomer("MARIA TRANSPORTES");
  EXPECT_EQ(window->filterEdit("Edit1")->text(), "MARIA TRANSPORTES");
  // A single Backspace empties the whole customer box, and with it the customer filter, so both
  // March lines come back.
  QTest::keyClick(window->filterEdit("Edit1"), Qt::Key_Backspace);
  EXPECT_TRUE(window->filterEdit("Edit1")->text().isEmpty());
  click(Command::Gerar);
  EXPECT_EQ(lines(), (QStringList{"7891 3,000 55,50", "7892 1,000 45,00"}));
}

// With an explicit today: a null end, or any end before today's start, is out of warranty; an end
// at today's start or later is in force.
TEST(Warranty, InForceFromTodaysStartOn) {
  const QDate today(2024, 6, 10);
  struct Case {
    db::Value end;
    QString text;
  };
  const Case cases[] = {{db::Value(), " - Sem Garantia -"},
                        {db::Value(QDateTime(QDate(2024, 6, 9), QTime(23, 59, 59))), " - Sem Garantia -"},
                        {db::Value(QDateTime(QDate(2024, 6, 10), QTime(0, 0))), " - Em Garantia -"},
                        {db::Value(QDateTime(QDate(2025, 1, 1), QTime(0, 0))), " - Em Garantia -"}};
  for (const Case& c : cases) EXPECT_EQ(warrantyState(c.end, today).text, c.text);
  // The out-of-warranty state is drawn in red.
  EXPECT_EQ(warrantyState({}, today).color, QColor(Qt::red));
}

TEST_F(VendaTest, TheGridShowsTheWarrantyStates) {
  const QDate today = QDate::currentDate();
  // An end at today's start is in force; the next item's end, at yesterday's start, is not, and
  // 7891 has no end at all.
  item(order("2D", "2024-03-07 10:00:00"), "7893", "BATERIA 60A", "1", "400.000", "400.00", {},
       QDateTime(today, QTime(0, 0)));
  item(order("2D", "2024-03-07 10:00:00"), "7894", "BATERIA 45A", "1", "300.000", "300.00", {},
       QDateTime(today.addDays(-1), QTime(0, 0)));
  period("01/03/2024", "31/03/2024");
  click(Command::Gerar);
  QTableView* grid = window->DBGrid1();
  const QStringList refs = gridColumn(grid, 0);
  // Column 9 of the sales grid draws the warranty end through WarrantyDelegate.
  auto* delegate = dynamic_cast<WarrantyDelegate*>(grid->itemDelegateForColumn(9));
  ASSERT_TRUE(delegate);
  auto text = [&](int row) { return delegate->displayed(grid->model()->index(row, 9)); };
  EXPECT_EQ(text(int(refs.indexOf("7893"))), " - Em Garantia -");
  EXPECT_EQ(text(int(refs.indexOf("7894"))), " - Sem Garantia -");
  EXPECT_EQ(text(int(refs.indexOf("7891"))), " - Sem Garantia -");
}

TEST_F(VendaTest, ImprimirPreviewsTheItemsWithTheirTotalAndTheFiltersUsed) {
  period("01/03/2024", "31/03/2024");
  pick(window->filterList("DBLookupComboBox2"), "LUBRIFICANTES");
  click(Command::Gerar);
  const std::optional<report::Report> shown = report::testing::reportShownBy([&] { click(Command::Imprimir); });
  ASSERT_TRUE(shown);

  const Pdf pdf = pdfOf(*shown, "TVendaRepFrm");
  EXPECT_TRUE(pdf.text.contains("Relatório de Vendas (por Itens)"));
  // The preview carries the main window's logo text.
  EXPECT_TRUE(pdf.text.contains(principal->LogoLabel()));
  EXPECT_TRUE(hasLine(pdf.text, {"Relatório de Vendas entre 01/03/2024 e 31/03/2024"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Grupo: LUBRIFICANTES"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Referência", "Produto", "Preço", "Qnt.", "Sub-Total"}));
  EXPECT_TRUE(hasLine(pdf.text, {"7891", "ÓLEO 20W50", "18,500", "3,000", "55,50"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Total:", "R$ 55,50"}));
}

// One coupon of 250 items (subtotals 1 to 250), more than the grid reads at
// first: the report prints every line, and its total, against SQL over the
// same period.
TEST_F(VendaTest, ImprimirPrintsEveryItemAndTheirTotal) {
  const qint64 coupon = order("2D", "2024-05-10 09:00:00");
  // A PSQL loop inserts P001 to P250 into one coupon, each item with quantity 1 and both price and
  // subtotal equal to i.
  execBlock(QString("execute block as declare i int = 1; begin while (i <= 250) do begin "
                    "insert into PEDIDOS_ITENS (COD_PEDIDOS, REF_PRODUTOS, PRODUTO, QUANTIDADE, PRC_VENDA, SUBTOTAL) "
                    "values (%1, 'P' || lpad(:i, 3, '0'), 'ITEM', 1, :i, :i); i = i + 1; end end")
                .arg(coupon));
  const QString may =
      "from PEDIDOS_ITENS I join PEDIDOS P on (P.COD_PEDIDOS = I.COD_PEDIDOS) "
      "where P.DATAHORA between '2024-05-01 00:00:00' and '2024-05-31 23:59:59'";
  // The expected count and total come straight from SQL over May, not from the grid.
  const qint64 count = stored("select count(distinct I.REF_PRODUTOS) " + may).toInt64();
  // The sum 1+...+250 = 250*251/2 = 31375, cast to numeric(18,2) and then to text with a dot,
  // which is swapped for a comma when the total line is checked.
  const QString sum = stored("select cast(cast(sum(I.SUBTOTAL) as numeric(18, 2)) as varchar(20)) " + may).toString();
  ASSERT_EQ(count, 250);

  period("01/05/2024", "31/05/2024");
  click(Command::Gerar);
  const std::optional<report::Report> shown = report::testing::reportShownBy([&] { click(Command::Imprimir); });
  ASSERT_TRUE(shown);

  const Pdf pdf = pdfOf(*shown, "TVendaRepFrm-250");
  // Matches one detail line and captures its last field, the subtotal.
  static const QRegularExpression detail(R"(^\s*P\d{3}\s+ITEM\s+\S+\s+1,000\s+(\S+)\s*$)");
  // Counts the matched lines and totals their captured subtotals, to compare with the SQL.
  const PrintedLines printed = printedLines(pdf.text, detail);
  EXPECT_EQ(printed.count, count);
  EXPECT_EQ(printed.sum, sum);
  EXPECT_TRUE(hasLine(pdf.text, {"Total:", "R$ " + QString(sum).replace('.', ',')}));
}

TEST_F(VendaTest, ImprimirWithoutAResultSaysSo) {
  // A period with no sales, so Gerar lists nothing and Imprimir only shows a box.
  period("01/01/2020", "31/01/2020");
  click(Command::Gerar);
  prompt.boxes.clear();
  window->Imprimir();
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_TRUE(boxTexts()[0].startsWith("Nenhum relatório válido gerado"));
}

TEST_F(VendaTest, ScreenshotOfTheListing) {
  principal->resize(1280, 800);
  period("01/03/2024", "31/03/2024");
  click(Command::Gerar);
  // The frame is captured, not just the listing, so the filters and the strip are in the image
  // too.
  vexo::testing::checkScreenshot(window->parentWidget(), "TVendaListFrm");
}

}  // namespace
}  // namespace vexo::fiscal::testing
