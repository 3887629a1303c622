// The incoming-invoice listing offscreen on a real station database: notes
// written as the incoming invoice window writes them, listed by each filter
// with their count and total; cancelled, re-enabled and deleted with their
// stock and serial units; and the printout.
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "db/testing/gtest_qt.h"
#include "platform/report/testing/caught_reports.h"
#include "platform/report/testing/pdf_text.h"
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_cad.h"
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_store.h"
#include "retaguarda/fiscal/tests/inventory_fixture.h"
#include "retaguarda/fiscal/common/warranty.h"
#include "platform/testing/screenshot.h"

namespace vexo::fiscal::testing {
namespace {

using data::Command;
using report::testing::hasLine;
using report::testing::Pdf;
using report::testing::pdfOf;
using retaguarda::listing::Statement;

// Each test starts from three notes written straight into the tables, as the incoming invoice
// window writes them, with the listing window opened through its menu. The helpers below build
// that data and read stock, units and note state back.
class EntradaNFListTest : public InventoryTest {
 public:
  // Set by SetUp from open() and checked there, so every test may dereference it.
  TEntradaNFListFrm* window = nullptr;
  // Keys returned by the builders below, each taken as the highest key after its insert.
  qint64 acme = 0, beta = 0, oil = 0, battery = 0;
  // noteA is active (state "N"), noteB is cancelled ("S"), and noteC is active but carries a
  // document other than ACME's.
  qint64 noteA = 0, noteB = 0, noteC = 0;

  // A: ACME's active note with 10 oils and 2 batteries (BAT-1 in stock,
  // BAT-2 sold since); B: BETA's cancelled note; C: ACME's, stored with
  // another copy of its document.
  void SetUp() override {
    // The base fixture's setup runs first, because exec, stored and open below come from it.
    InventoryTest::SetUp();
    acme = addSupplier("ACME DISTRIBUIDORA", "11.111.111/0001-11");
    beta = addSupplier("BETA PEÇAS", "22.222.222/0001-22");
    oil = addStock("7001", "ÓLEO 20W50", "10", "12.5");
    battery = addStock("8001", "BATERIA 60A", "1", "300");
    // Flags the battery for serial numbers, which is what makes the listing show the serial panel
    // when its item is selected.
    exec("update PRODUTOS set ENABLE_NUMSERIE = 1 where COD_PRODUTOS = :P", {{"P", battery}});

    // 725 is the oil's 125 plus the batteries' 600; the filter cases add noteB's 80 and noteC's 20
    // to reach 825.
    noteA = addNote(acme, "11.111.111/0001-11", "100", "5", "2024-03-01", "2024-03-03", "725.00");
    addItem(noteA, oil, "10", "125.00");
    const qint64 batteries = addItem(noteA, battery, "2", "600.00");
    // Only BAT-1 also enters PRODUTOS_NSERIE, so the units in stock start as {"BAT-1"}. BAT-2
    // lives only in the note's serial rows and in the sale below.
    addSerial(noteA, batteries, battery, "BAT-1", "2030-01-01", true);
    addSerial(noteA, batteries, battery, "BAT-2", "2020-01-01", false);
    // The sale leaves EST_ATUAL alone, so the battery's stock stays at 1 while the note holds 2. A
    // cancel or delete therefore takes it to -1.
    sell(battery, "BAT-2");

    // Received half a second before midnight on 2 April, so the entry-period case ending
    // 02/04/2024 proves that the period's last instant is included.
    noteB = addNote(beta, "22.222.222/0001-22", "200", "6", "2024-03-10", "2024-04-02 23:59:59.5000", "80.00", "S");
    addItem(noteB, oil, "4", "80.00");
    // Stored under a document that differs from ACME's. Picking ACME also fills the document
    // filter, which hides this note until that filter is cleared.
    noteC = addNote(acme, "99.999.999/0001-99", "300", "7", "2024-04-05", "2024-04-06", "20.00");
    addItem(noteC, oil, "1", "20.00");

    // open() looks the window up by its menu name and yields null when it does not open, which the
    // assertion stops on.
    window = open<TEntradaNFListFrm>("ListEntradaNotaMnu");
    ASSERT_TRUE(window);
  }

  // Takes the highest CODCLI as the supplier just inserted.
  qint64 addSupplier(const QString& name, const QString& document) {
    exec("insert into CADASTRO (NOME, TIPO, CGCCPF, INSCESTRG) values (:N, 'F', :D, 'ISENTO')",
         {{"N", name}, {"D", document}});
    return stored("select max(CODCLI) from CADASTRO").toInt64();
  }
  // The state defaults to "N", an active note. :T fills both VALOR_TOTALNF and VALOR_TOTALPRODUTO,
  // and CFOP, model and issuer are fixed at 1102, '1A' and 'T'.
  qint64 addNote(qint64 supplier, const QString& document, const QString& number, const QString& form,
                 const QString& emitted, const QString& received, const char* total, const char* state = "N") {
    exec(
        "insert into NF_ENTRADA (COD_CLI_FORNECEDOR, CNPJ_FORNECEDOR, IE_FORNECEDOR, NUM_NF, NUM_FORM, CFOP, "
        "DATAHORA_EMISSAO, DATAHORA_RECEBIMENTO, VALOR_TOTALNF, VALOR_TOTALPRODUTO, VALOR_FRETE, VALOR_SEGURO, "
        "OUTRAS_DESPESAS, SITUACAO_NF, FISCAL, ICMS_SUBST_INT, MODELO_NF, EMITENTE_NF) values (:F, :D, 'ISENTO', :N, "
        ":M, 1102, :E, :R, :T, :T, 0, 0, 0, :S, 0, 0, '1A', 'T')",
        {{"F", supplier},
         {"D", document},
         {"N", number},
         {"M", form},
         {"E", emitted},
         {"R", received},
         {"T", total},
         {"S", state}});
    return stored("select max(COD_NF_ENTRADA) from NF_ENTRADA").toInt64();
  }
  qint64 addItem(qint64 note, qint64 product, const char* quantity, const char* subtotal) {
    // PRC_CUSTO is computed in SQL as subtotal / quantity. For the batteries that is 600 / 2 =
    // 300, the price the printout shows.
    exec(
        "insert into NF_ENTRADA_ITENS (COD_NF_ENTRADA, COD_PRODUTOS, QUANTIDADE, SUBTOTAL, VALOR_IPI, VALOR_DESCONTO, "
        "PRC_CUSTO) values (:N, :P, :Q, :S, 0, 0, :S / :Q)",
        {{"N", note}, {"P", product}, {"Q", quantity}, {"S", subtotal}});
    return stored("select max(COD_NF_ENTRADA_ITENS) from NF_ENTRADA_ITENS").toInt64();
  }
  void addSerial(qint64 note, qint64 item, qint64 product, const QString& number, const QString& warranty,
                 bool inStock) {
    // Every unit gets a note serial row with 90 days of after-sale warranty. Only units still in
    // stock get a PRODUTOS_NSERIE row, at a cost of 300.
    exec(
        "insert into NF_ENTRADA_NSERIE (COD_NF_ENTRADA_ITENS, COD_NF_ENTRADA, COD_PRODUTOS, NUM_SERIE, "
        "GARANTIA_POSVENDA, FIM_GARANTIA_FABRICANTE) values (:I, :N, :P, :S, 90, :W)",
        {{"I", item}, {"N", note}, {"P", product}, {"S", number}, {"W", warranty}});
    if (inStock)
      exec(
          "insert into PRODUTOS_NSERIE (NUM_SERIE, COD_NF_ENTRADA_ITENS, COD_PRODUTOS, GARANTIA_POSVENDA, "
          "FIM_GARANTIA_FABRICANTE, PRC_CUSTO, COD_NF_ENTRADA) values (:S, :I, :P, 90, :W, 300, :N)",
          {{"I", item}, {"N", note}, {"P", product}, {"S", number}, {"W", warranty}});
  }
  // The island sold the unit: it left PRODUTOS_NSERIE and stands in an order.
  void sell(qint64 product, const QString& number) {
    // The item points at the order just inserted through max(COD_PEDIDOS). That keeps the sold
    // serial number on record for the listing's serial-number filter.
    exec(
        "insert into PEDIDOS (COD_VEND, EMITENTE_NF, COD_FORMA_PGT, IMP_OK, FIM_PED, COD_CAIXA_OP_CL, DATAHORA) values "
        "(-1, '2D', 1, 1, 1, 1, '2024-03-20')");
    exec(
        "insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, REF_PRODUTOS, PRODUTO, QUANTIDADE, PRC_VENDA, SUBTOTAL, "
        "NUM_SERIE) values ((select max(COD_PEDIDOS) from PEDIDOS), :P, '8001', 'BATERIA 60A', 1, 400, 400, :S)",
        {{"P", product}, {"S", number}});
  }

  // Another station's connection.
  db::Attachment otherStation() { return db::Attachment::connect(database.embedded()); }
  // Returns the stock as the database's text, such as "10.000", which the tests compare literally.
  QString stock(qint64 product) {
    return stored("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = :P", {{"P", product}}).toString();
  }
  // Reads through a separate connection from otherStation(), not the fixture's own.
  QStringList unitsInStock() {
    QStringList out;
    auto station = otherStation();
    db::Transaction t(station);
    for (const db::Row& r : t.select("select NUM_SERIE from PRODUTOS_NSERIE order by NUM_SERIE"))
      out << r["NUM_SERIE"].toString();
    return out;
  }
  QString state(qint64 note) {
    return stored("select SITUACAO_NF from NF_ENTRADA where COD_NF_ENTRADA = :N", {{"N", note}}).toString();
  }
  // Column 0 of the main grid holds the bare note number, such as "200", without the delegate's "
  // - Cancelada" suffix.
  QStringList listed() const { return gridColumn(window->DBGrid1(), 0); }
  // Whether these dates filter by emission or by entry depends on which radio button is checked.
  void period(const QString& from, const QString& to) {
    window->filterEdit("DateEdit1")->setText(from);
    window->filterEdit("DateEdit2")->setText(to);
  }
  void pickSupplier(const QString& name) {
    // The first lambda opens the supplier picker from the Edit1 filter. The second gets the modal,
    // locates the supplier by name and confirms, so the filter fields receive it.
    withModal([&] { window->pickFilter("Edit1"); },
              [&](QWidget* modal) {
                auto* picker = picker_cast(modal);
                ASSERT_TRUE(picker);
                ASSERT_TRUE(picker->QrySelect()->locate("NOME", name));
                picker->OkBtnClick();
              });
  }
  // Lists everything and selects the note numbered Number.
  void select(const QString& number) {
    // Clearing the filters first makes Gerar list every note. The assertion ends only this helper,
    // not the calling test.
    click(Command::Limpar);
    click(Command::Gerar);
    ASSERT_TRUE(window->mainQuery()->locate("NUM_NF", number));
  }
  // Queues the reply for the window's next yes/no question.
  void answer(ui::Answer a) { prompt.answers.push_back(a); }
};

// Table-driven. Each case clears the filters, restores emission dates with RadioButton1, applies
// its own filter and lists. It then checks the status strip, the rows as the delegate draws them
// and the sum of the note values.
TEST_F(EntradaNFListTest, FiltersChooseTheNotesWithTheirCountAndTotal) {
  struct Case {
    const char* what;
    std::function<void()> set;
    QStringList notes;
    QString strip, total;
  };
  const Case cases[] = {
      {"everything, newest entry first",
       [] {},
       {"300", "200 - Cancelada", "100"},
       "  3 Registro(s) Listado(s)",
       "825,00"},
      {"a picked supplier filters by its current document too",
       [&] { pickSupplier("ACME DISTRIBUIDORA"); },
       {"100"},
       "  1 Registro(s) Listado(s)",
       "725,00"},
      {"the supplier alone",
       [&] {
         // Clearing Edit2, the document that came with the pick, leaves the supplier code alone.
         // That admits noteC: 725 + 20 = 745.
         pickSupplier("ACME DISTRIBUIDORA");
         window->filterEdit("Edit2")->clear();
       },
       {"300", "100"},
       "  2 Registro(s) Listado(s)",
       "745,00"},
      {"note number as typed",
       [&] { window->filterEdit("Edit3")->setText("200"); },
       {"200 - Cancelada"},
       "  1 Registro(s) Listado(s)",
       "80,00"},
      {"form control number",
       [&] { window->filterEdit("Edit4")->setText("7"); },
       {"300"},
       "  1 Registro(s) Listado(s)",
       "20,00"},
      {"product reference",
       [&] { window->filterEdit("Edit5")->setText("8001"); },
       {"100"},
       "  1 Registro(s) Listado(s)",
       "725,00"},
      {"a sold serial number still finds its note",
       [&] { window->filterEdit("Edit6")->setText("BAT-2"); },
       {"100"},
       "  1 Registro(s) Listado(s)",
       "725,00"},
      {"emission in March",
       [&] { period("01/03/2024", "31/03/2024"); },
       {"200 - Cancelada", "100"},
       "  2 Registro(s) Listado(s)",
       "805,00"},
      {"entry in April, its last instant included",
       [&] {
         // RadioButton2 makes the period apply to the entry date.
         window->RadioButton2()->click();
         period("01/04/2024", "02/04/2024");
       },
       {"200 - Cancelada"},
       "  1 Registro(s) Listado(s)",
       "80,00"},
      {"one date alone sets no period",
       [&] { window->filterEdit("DateEdit1")->setText("01/04/2024"); },
       {"300", "200 - Cancelada", "100"},
       "  3 Registro(s) Listado(s)",
       "825,00"},
      {"reversed dates list nothing",
       [&] { period("31/03/2024", "01/03/2024"); },
       {},
       "  Nenhuma Entrada de Nota Fiscal",
       ""},
  };
  // Column 0's delegate returns the drawn text and its colour. Cancelled notes get the " -
  // Cancelada" suffix, as in the cases above.
  auto* delegate = dynamic_cast<CancelledNoteDelegate*>(window->DBGrid1()->itemDelegateForColumn(0));
  ASSERT_TRUE(delegate);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    click(Command::Limpar);
    window->RadioButton1()->click();
    c.set();
    click(Command::Gerar);
    EXPECT_EQ(window->stripText(), c.strip);
    // With nothing found, the strip says so and the result area stays hidden, so no rows or total
    // remain to check.
    if (c.notes.isEmpty()) {
      EXPECT_FALSE(window->resultShown());
      continue;
    }
    QStringList drawn;
    for (int row = 0; row < window->DBGrid1()->model()->rowCount(); ++row)
      drawn << delegate->displayed(window->DBGrid1()->model()->index(row, 0)).first;
    EXPECT_EQ(drawn, c.notes);
    EXPECT_EQ(data::displayText(window->notesTotal(), "###,##0.00"), c.total);
  }
  click(Command::Limpar);
  click(Command::Gerar);
  // listed() holds the raw number, so indexOf finds the cancelled note's row for the colour check.
  const int cancelled = int(listed().indexOf("200"));
  ASSERT_GE(cancelled, 0);
  EXPECT_EQ(delegate->displayed(window->DBGrid1()->model()->index(cancelled, 0)).second, QColor(Qt::red));
}

// A date of 31/02 is refused with a box once focus leaves the first date field. Return in the
// final date field lists right away, and March holds notes 100 and 200.
TEST_F(EntradaNFListTest, EnterInTheFinalDateListsAndAWrongDateIsRefused) {
  window->filterEdit("DateEdit1")->setFocus();
  window->filterEdit("DateEdit1")->setText("31/02/2024");
  window->filterEdit("DateEdit2")->setFocus();
  EXPECT_TRUE(boxTexts().contains("Digite uma Data valida"));
  window->filterEdit("DateEdit1")->setText("01/03/2024");
  window->filterEdit("DateEdit2")->setText("31/03/2024");
  QTest::keyClick(window->filterEdit("DateEdit2"), Qt::Key_Return);
  EXPECT_TRUE(window->resultShown());
  EXPECT_EQ(window->stripText(), "  2 Registro(s) Listado(s)");
}

// Only the lines up to "from NF_ENTRADA" are replaced by the count-and-sum head. The join and the
// order by are dropped, and the WHERE lines and their parameters stay as they were.
TEST(EntradaNFCount, KeepsTheConditionsAndDropsTheSort) {
  const Statement notes{{"select a,", "b,", "c,", "d from NF_ENTRADA", "LEFT OUTER JOIN CADASTRO on (x)",
                         "WHERE (COD_NF_ENTRADA <> 0)", "and NUM_NF LIKE :nota", "order by DATAHORA_RECEBIMENTO desc"},
                        {{"nota", "200"}}};
  const Statement count = countStatement(notes);
  EXPECT_EQ(count.lines, (QStringList{"Select count(COD_NF_ENTRADA) NOTAS, sum(VALOR_TOTALNF) TOTAL from NF_ENTRADA",
                                      "WHERE (COD_NF_ENTRADA <> 0)", "and NUM_NF LIKE :nota"}));
  EXPECT_EQ(count.params.find("nota")->toString(), "200");
}

// The items grid is ordered by product name, so BATERIA (8001) precedes ÓLEO (7001).
TEST_F(EntradaNFListTest, TheDetailsFollowTheNoteAndTheSerialPanelItsItem) {
  select("100");
  data::Dataset* items = window->QryProduto();
  EXPECT_EQ(gridColumn(window->DBGrid2(), 0), (QStringList{"8001", "7001"}));  // by name
  // The product's current values, not the item's copies.
  exec("update PRODUTOS set PRC_CUSTO = 13.75 where COD_PRODUTOS = :P", {{"P", oil}});
  // Selecting again reloads the details, so the new cost from PRODUTOS shows instead of the item's
  // stored PRC_CUSTO.
  select("100");
  ASSERT_TRUE(items->locate("REFERENCIA", "7001"));
  EXPECT_EQ(data::displayText(items->field("PRC_CUSTO"), "##,##0.00"), "13,75");
  // The serial panel appears only while the current item is the serial-flagged battery, which has
  // two units: BAT-1 in stock and BAT-2 sold.
  EXPECT_FALSE(window->serialPanelShown());
  ASSERT_TRUE(items->locate("REFERENCIA", "8001"));
  EXPECT_TRUE(window->serialPanelShown());
  EXPECT_EQ(gridColumn(window->DBGrid3(), 0).size(), 2);
  // Column 2 draws a warranty label from the supplier's warranty end: 2030 for BAT-1 and 2020 for
  // BAT-2. The texts are sorted because the row order is not under test.
  auto* warranty = dynamic_cast<WarrantyDelegate*>(window->DBGrid3()->itemDelegateForColumn(2));
  ASSERT_TRUE(warranty);
  QStringList drawn;
  for (int row = 0; row < 2; ++row) drawn << warranty->displayed(window->DBGrid3()->model()->index(row, 2));
  drawn.sort();
  EXPECT_EQ(drawn, (QStringList{"        - Em Garantia -", "       - Sem Garantia -"}));
  // Moving the main query to note 300 reloads the items with its single oil and hides the panel.
  ASSERT_TRUE(window->mainQuery()->locate("NUM_NF", "300"));
  EXPECT_EQ(gridColumn(window->DBGrid2(), 0), (QStringList{"7001"}));
  EXPECT_FALSE(window->serialPanelShown());
}

// The steps run in order on one database. After each, the note's state, both stocks and the units
// in stock are compared with that step's row.
TEST_F(EntradaNFListTest, CancelAndEnableMoveStockAndUnitsOnceEach) {
  struct Step {
    const char* what;
    std::function<void()> run;
    QString state, oil, battery;
    QStringList units;
  };
  // Cancelling takes oil from 10 to 0 and the battery from 1 to -1, and BAT-1 leaves. Re-enabling
  // restores 10 and 1 and brings back only BAT-1, since BAT-2 stays sold.
  const Step steps[] = {
      {"cancel: the quantities and the unit in stock leave",
       [&] {
         select("100");
         answer(ui::Answer::Yes);
         click(Command::Alterar);
       },
       "S",
       "0.000",
       "-1.000",
       {}},
      {"a second station's cancel moves nothing",
       [&] {
         auto station = otherStation();
         db::Transaction t(station);
         // Returns false for a note already cancelled, and the following checks show nothing
         // moved.
         EXPECT_FALSE(cancelIncomingNote(t, noteA));
         t.commit();
       },
       "S",
       "0.000",
       "-1.000",
       {}},
      {"re-enable: back in, the sold unit stays sold",
       [&] {
         select("100");
         answer(ui::Answer::Yes);
         click(Command::Alterar);
       },
       "N",
       "10.000",
       "1.000",
       {"BAT-1"}},
      {"a repeated re-enable moves nothing",
       [&] {
         auto station = otherStation();
         db::Transaction t(station);
         // Re-enabling an active note returns false and moves nothing.
         EXPECT_FALSE(enableIncomingNote(t, noteA));
         t.commit();
       },
       "N",
       "10.000",
       "1.000",
       {"BAT-1"}},
      {"No leaves the note as it is",
       [&] {
         select("100");
         answer(ui::Answer::No);
         click(Command::Alterar);
       },
       "N",
       "10.000",
       "1.000",
       {"BAT-1"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    EXPECT_EQ(state(noteA), s.state);
    EXPECT_EQ(stock(oil), s.oil);
    EXPECT_EQ(stock(battery), s.battery);
    EXPECT_EQ(unitsInStock(), s.units);
  }
  // Both questions were asked across the steps: cancel while the note was "N", enable while it was
  // "S".
  EXPECT_TRUE(boxTexts().contains("Deseja cancelar esta Nota Fiscal?"));
  EXPECT_TRUE(boxTexts().contains("Deseja habilitar esta Nota Fiscal?"));
  // The listing shows the state the database holds.
  EXPECT_TRUE(listed().contains("100"));
}

// A battery of the note was sold meanwhile: the cancel takes its stock
// below zero, and a box says so.
TEST_F(EntradaNFListTest, ACancelThatTakesStockBelowZeroSaysSo) {
  // The battery's stock of 1 loses the note's 2 units and ends at -1, and the last box names the
  // product with both figures.
  select("100");
  answer(ui::Answer::Yes);
  click(Command::Alterar);
  EXPECT_EQ(state(noteA), "S");
  EXPECT_EQ(boxTexts().back(),
            "O cancelamento deixou negativo o estoque destes produtos:\n   BATERIA 60A: estoque 1,000, saem 2,000");
  EXPECT_EQ(stock(battery), "-1.000");
}

// The check constraint makes the battery's stock update fail. The oil's decrease and the state
// change are undone with it, so the note stays "N" and BAT-1 stays in stock.
TEST_F(EntradaNFListTest, AFailedCancelLeavesTheNoteAndTheStockAsTheyWere) {
  // The battery's stock may not go below zero, so the cancel fails midway.
  exec("alter table PRODUTOS add constraint CK_TEST_STOCK check (EST_ATUAL >= 0)");
  select("100");
  answer(ui::Answer::Yes);
  click(Command::Alterar);
  EXPECT_EQ(state(noteA), "N");
  EXPECT_EQ(stock(oil), "10.000");
  EXPECT_EQ(stock(battery), "1.000");
  EXPECT_EQ(unitsInStock(), (QStringList{"BAT-1"}));
  EXPECT_EQ(prompt.boxes.back().title, "Atenção :: Erro");
  // The listing still works on the same transaction.
  select("300");
  answer(ui::Answer::Yes);
  click(Command::Alterar);
  EXPECT_EQ(state(noteC), "S");
  EXPECT_EQ(stock(oil), "9.000");
}

// Column 3 sorts by the product's current cost: oil at 12.5 comes before the battery at 300, and a
// second click reverses the order. No error box shows, even though the item has a column of the
// same name.
TEST_F(EntradaNFListTest, TitleClicksSortEachDetailGridByItsOwnClause) {
  select("100");
  QHeaderView* titles = window->DBGrid2()->horizontalHeader();
  const int price = 3;  // "Preç Unid.": the product's cost, a column the item has too
  emit titles->sectionClicked(price);
  EXPECT_EQ(gridColumn(window->DBGrid2(), 0), (QStringList{"7001", "8001"}));
  emit titles->sectionClicked(price);
  EXPECT_EQ(gridColumn(window->DBGrid2(), 0), (QStringList{"8001", "7001"}));
  EXPECT_TRUE(prompt.boxes.empty());
}

// With a null state the note is neither "N" nor "S", so Alterar asks nothing and the stock stays
// untouched.
TEST_F(EntradaNFListTest, ANoteOfAnotherStateIsNeitherCancelledNorEnabled) {
  exec("update NF_ENTRADA set SITUACAO_NF = null where COD_NF_ENTRADA = :N", {{"N", noteC}});
  select("300");
  prompt.boxes.clear();
  click(Command::Alterar);
  EXPECT_TRUE(boxTexts().isEmpty());
  EXPECT_EQ(stock(oil), "10.000");
}

// Deleting the cancelled note leaves the oil at 10. Deleting the active one takes its 10 oils and
// 2 batteries out: oil goes to 0, the battery from 1 to -1, and BAT-1 leaves.
TEST_F(EntradaNFListTest, DeleteGivesBackWhatAnActiveNoteHolds) {
  select("200");  // cancelled: holds nothing
  answer(ui::Answer::Yes);
  click(Command::Del);
  EXPECT_EQ(stock(oil), "10.000");
  EXPECT_EQ(stored("select count(*) from NF_ENTRADA where COD_NF_ENTRADA = :N", {{"N", noteB}}).toInt64(), 0);

  select("100");
  answer(ui::Answer::Yes);
  click(Command::Del);
  EXPECT_EQ(stock(oil), "0.000");
  EXPECT_EQ(stock(battery), "-1.000");
  EXPECT_TRUE(unitsInStock().isEmpty());
  EXPECT_EQ(stored("select count(*) from NF_ENTRADA_ITENS where COD_NF_ENTRADA = :N", {{"N", noteA}}).toInt64(), 0);
  EXPECT_EQ(stored("select count(*) from NF_ENTRADA_NSERIE where COD_NF_ENTRADA = :N", {{"N", noteA}}).toInt64(), 0);
  // The listing reloads after each delete, so only note 300 remains and the strip counts one.
  EXPECT_EQ(listed(), (QStringList{"300"}));
  EXPECT_EQ(window->stripText(), "  1 Registro(s) Listado(s)");

  auto station = otherStation();
  db::Transaction t(station);
  // Deleting a key that no longer exists returns false and moves no stock.
  EXPECT_FALSE(deleteIncomingNote(t, noteA));  // gone: nothing to give back twice
  t.commit();
  EXPECT_EQ(stock(oil), "0.000");
}

// The March–April emission period covers all three notes, which gives the 825,00 total.
TEST_F(EntradaNFListTest, ImprimirPreviewsTheNotesWithItemsSerialsAndTotals) {
  period("01/03/2024", "30/04/2024");
  click(Command::Gerar);
  const std::optional<report::Report> shown = report::testing::reportShownBy([&] { click(Command::Imprimir); });
  ASSERT_TRUE(shown);

  const Pdf pdf = pdfOf(*shown, "TEntradaNFRepFrm");
  EXPECT_TRUE(pdf.text.contains("Listagem de Entrada de Nota Fiscal"));
  EXPECT_TRUE(pdf.text.contains(principal->LogoLabel()));
  // The [CANCELADA] mark appears on BETA's supplier line only, never on ACME's.
  EXPECT_TRUE(hasLine(pdf.text, {"Fornecedor:", "BETA PEÇAS", "[CANCELADA]"}));
  EXPECT_FALSE(hasLine(pdf.text, {"ACME DISTRIBUIDORA", "[CANCELADA]"}));
  EXPECT_TRUE(hasLine(pdf.text, {"C.N.P.J./CPF:", "11.111.111/0001-11", "Insc. Estadual:", "ISENTO"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Nº Nota:", "100", "Nº Formulário:", "5", "CFOP:", "1102"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Data Emissão:", "01/03/2024", "Data Entrada:", "03/03/2024"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Valor da Nota:", "725,00"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Referência", "Produto", "Quantidade", "Preço", "Desconto", "Sub-Total"}));
  // The price 300,00 is the item's PRC_CUSTO, the 600 subtotal over 2 units.
  EXPECT_TRUE(hasLine(pdf.text, {"8001", "BATERIA 60A", "2,00", "300,00", "0,00", "600,00"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Nº Série", "Garantia Fabricante"}));
  // BAT-1's line carries its 2030 manufacturer warranty end.
  EXPECT_TRUE(hasLine(pdf.text, {"BAT-1", "01/01/2030"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Valor Total:", "725,00"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Total das Notas:", "825,00"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Data de Emissão: 01/03/2024 a 30/04/2024"}));
  // Only the item with serial numbers has the serial heading.
  EXPECT_EQ(pdf.text.count("Garantia Fabricante"), 1);

  // The memo names each filter used, in its order.
  window->filterEdit("Edit5")->setText("7001");
  // Set after the reference, yet the memo lists the note number first. RadioButton2 also turns the
  // period line into an entry-date one.
  window->filterEdit("Edit3")->setText("1");
  window->RadioButton2()->click();
  EXPECT_EQ(window->printout().memo, (QStringList{"Nº Nota: 1", "Referência: 7001"}));
  EXPECT_EQ(window->printout().period, "Data de Entrada: 01/03/2024 a 30/04/2024");
}

// Double-clicking the selected note opens the entry window with that note loaded, its number and
// both items included.
TEST_F(EntradaNFListTest, ADoubleClickOpensTheNoteInTheEntryWindow) {
  select("100");
  window->DBGrid1DblClick();
  auto* entry = open<TEntradaNFCadFrm>("EntradaNotaMnu");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->mainDataset()->field("NUM_NF").toString(), "100");
  EXPECT_EQ(entry->itemList()->topLevelItemCount(), 2);
}

// A fixed window size and a fully grown grid, with the battery's item current so the serial panel
// shows, keep the screenshot comparable.
TEST_F(EntradaNFListTest, ScreenshotOfTheListing) {
  principal->resize(1280, 800);
  click(Command::Gerar);
  window->ResizeGrid(retaguarda::listing::Resize::GrowFully);
  ASSERT_TRUE(window->mainQuery()->locate("NUM_NF", "100"));
  ASSERT_TRUE(window->QryProduto()->locate("REFERENCIA", "8001"));
  vexo::testing::checkScreenshot(window->parentWidget(), "TEntradaNFListFrm");
}

}  // namespace
}  // namespace vexo::fiscal::testing
