// The outgoing note listing offscreen on a real station database: notes and
// coupons written as the entry window and the island write them, chosen by
// each filter, drawn with their states, cancelled, re-enabled and deleted
// with their stock, and printed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include "db/testing/gtest_qt.h"
#include "platform/report/testing/caught_reports.h"
#include "platform/report/testing/pdf_text.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_cad.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_list.h"
#include "retaguarda/fiscal/invoices/outgoing/tests/saida_nf_fixture.h"
#include "platform/testing/screenshot.h"
#include "base/text/format.h"

namespace vexo::fiscal::testing {
namespace {

using data::Command;
using report::testing::hasLine;
using report::testing::Pdf;
using report::testing::pdfOf;

// Fixture with four notes. The first is active, with two items, one of them serial SN-77. The
// second is active and its customer is deleted afterwards. The third is cancelled and has no
// customer key. The fourth is an island coupon with no number, name or shipping date. The listing
// window is open over all four.
class SaidaNfListTest : public SaidaNfTest {
 public:
  TSaidaNFListFrm* window = nullptr;
  // Keys of the rows SetUp writes, which the tests use to find notes in the grid and to check
  // stock.
  qint64 maria = 0, gone = 0, oil = 0, filter = 0;
  qint64 first = 0, second = 0, cancelled = 0, coupon = 0;

  // The registrations the filters' captions open, too.
  void registerWindows() override {
    // Registered before the fixture's own windows so that clicking a filter caption can open a
    // registration window.
    retaguarda::registerRegistrationWindows();
    SaidaNfTest::registerWindows();
  }
  void SetUp() override {
    SaidaNfTest::SetUp();
    maria = addCustomer("MARIA TRANSPORTES", "12345678000195");
    gone = addCustomer("JOSÉ EXCLUÍDO", "");
    // The oil starts at 100 in stock and the filter at 50; the updates below subtract what the
    // active notes hold.
    oil = addStock("7891", "ÓLEO 20W50", "100", "10");
    filter = addStock("7892", "FILTRO DE AR", "50", "20");
    first = addNote({.number = "000001",
                     .form = "F1",
                     .customer = maria,
                     .name = "MARIA TRANSPORTES",
                     .cnpj = "12345678000195",
                     .issued = "2024-03-05 10:00:00",
                     .shipped = "2024-04-02 08:00:00",
                     .total = "120"});
    addNoteItem(first, oil, "7891", "2", "37", "SN-77", "ÓLEO 20W50");
    addNoteItem(first, filter, "7892", "1", "45", {}, "FILTRO DE AR");
    second = addNote({.number = "000002",
                      .form = "F2",
                      .customer = gone,
                      .name = "JOSÉ EXCLUÍDO",
                      .issued = "2024-03-20 10:00:00",
                      .shipped = "2024-03-21 08:00:00",
                      .total = "45.5"});
    addNoteItem(second, filter, "7892", "1", "45.5", {}, "FILTRO DE AR");
    cancelled = addNote({.state = "S",
                         .number = "000003",
                         .form = "F3",
                         .name = "CLIENTE AVULSO",
                         .issued = "2024-03-25 10:00:00",
                         .shipped = "2024-03-25 11:00:00",
                         .total = "10"});
    addNoteItem(cancelled, oil, "7891", "1", "10", {}, "ÓLEO 20W50");
    coupon = addNote({.model = "2D",
                      .state = "0",
                      .number = "",
                      .name = "",
                      .issued = "2024-03-28 09:00:00",
                      .shipped = "",
                      .total = "18.5"});
    addNoteItem(coupon, oil, "7891", "1", "18.5", {}, "ÓLEO 20W50");
    // The entry window's saves took the active notes' stock.
    exec("update PRODUTOS set EST_ATUAL = 98 where COD_PRODUTOS = :C", {{"C", oil}});
    // 48 is 50 less one filter on each of the first and second notes. The oil's 98 is 100 less the
    // first note's 2; the cancelled note and the coupon take none.
    exec("update PRODUTOS set EST_ATUAL = 48 where COD_PRODUTOS = :C", {{"C", filter}});
    // Deleted after its note is written, so the second note points at a customer that no longer
    // exists. The grid draws that case with "- Cliente Excluido -".
    exec("delete from CADASTRO where CODCLI = :C", {{"C", gone}});
    window = open<TSaidaNFListFrm>("ListSaidaNotaMnu");
    ASSERT_TRUE(window);
  }
  qint64 addCustomer(const QString& name, const QString& cnpj) {
    // The new key is read back as max(CODCLI), which is only right while nothing else inserts
    // customers during the test.
    exec("insert into CADASTRO (NOME, TIPO, CGCCPF) values (:N, 'C', :D)", {{"N", name}, {"D", cnpj}});
    return stored("select max(CODCLI) from CADASTRO").toInt64();
  }
  // The listed notes by their keys, in the grid's order.
  QList<qint64> listed() const {
    QList<qint64> out;
    // Reads only the rows the query has fetched so far. An inactive query, as before the first
    // Gerar, gives an empty list.
    const data::Dataset* q = window->mainQuery();
    for (int row = 0; q->isActive() && row < q->fetchedRowCount(); ++row)
      out << q->fieldAt(row, "COD_PEDIDOS").toInt64();
    return out;
  }
  // The grid row is the note's position in listed(), so this relies on the grid showing the
  // query's rows in the same order.
  void select(qint64 note) {
    const QList<qint64> keys = listed();
    ASSERT_TRUE(keys.contains(note));
    window->DBGrid1()->selectRow(int(keys.indexOf(note)));
    // Lets queued handling of the new current row run, such as loading the items grid, before the
    // test goes on.
    QApplication::processEvents();
  }
  // Uses the text the CellLookDelegate paints when the column has one, and falls back to the
  // model's raw data otherwise.
  QString drawn(QTableView* grid, int row, int column) const {
    auto* looks = dynamic_cast<CellLookDelegate*>(grid->itemDelegateForColumn(column));
    return looks ? looks->displayed(grid->model()->index(row, column))
                 : grid->model()->index(row, column).data().toString();
  }
  QColor colour(QTableView* grid, int row, int column) const {
    auto* looks = dynamic_cast<CellLookDelegate*>(grid->itemDelegateForColumn(column));
    // Gives an invalid QColor for columns without the delegate, so a colour check on such a column
    // fails.
    return looks ? looks->colour(grid->model()->index(row, column)) : QColor();
  }
};

// Order is by number descending, so the numberless coupon comes last. The number filter matches
// exactly, so "2" misses "000002". The sale period 20/03 to 25/03 holds the second and cancelled
// notes. A final date alone of 20/03 keeps the first (05/03) and second (20/03). Shipping from
// 01/04 keeps only the first, shipped 02/04.
TEST_F(SaidaNfListTest, EachFilterChoosesItsNotesAndTheTotalsCoverTheListedRows) {
  struct Case {
    const char* what;
    std::function<void()> set;
    QList<qint64> notes;
  };
  const Case cases[] = {
      {"everything, coupons included, by number descending", [] {}, {cancelled, second, first, coupon}},
      {"coupons left out", [&] { window->filterCheck("CheckBox1")->setChecked(false); }, {cancelled, second, first}},
      {"CNPJ as typed", [&] { window->filterEdit("Edit2")->setText("12345678000195"); }, {first}},
      {"note number exactly", [&] { window->filterEdit("Edit3")->setText("000002"); }, {second}},
      {"note number without its zeros finds nothing", [&] { window->filterEdit("Edit3")->setText("2"); }, {}},
      {"form control number", [&] { window->filterEdit("Edit4")->setText("F3"); }, {cancelled}},
      {"product reference", [&] { window->filterEdit("Edit5")->setText("7892"); }, {second, first}},
      {"serial number", [&] { window->filterEdit("Edit6")->setText("SN-77"); }, {first}},
      {"sale period",
       [&] {
         window->filterEdit("DateEdit1")->setText("20/03/2024");
         window->filterEdit("DateEdit2")->setText("25/03/2024");
       },
       {cancelled, second}},
      {"final date alone", [&] { window->filterEdit("DateEdit2")->setText("20/03/2024"); }, {second, first}},
      {"shipping period",
       [&] {
         window->filterControl("RadioGroup1")->findChildren<QRadioButton*>()[1]->setChecked(true);
         window->filterEdit("DateEdit1")->setText("01/04/2024");
       },
       {first}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    click(Command::Limpar);
    // Limpar leaves the coupons box and the period choice alone, as the totals test shows, so each
    // case resets both by hand.
    window->filterCheck("CheckBox1")->setChecked(true);
    window->filterControl("RadioGroup1")->findChildren<QRadioButton*>()[0]->setChecked(true);
    c.set();
    click(Command::Gerar);
    // On failure, prints the message boxes shown so far to help explain an unexpected list.
    EXPECT_EQ(listed(), c.notes) << boxTexts().join("|").toStdString();
    EXPECT_EQ(window->listedNotes(), c.notes.size());
    // The strip reads "Nenhuma…" for an empty result, otherwise the listed count, each with two
    // leading spaces.
    EXPECT_EQ(window->stripText(), c.notes.isEmpty()
                                       ? "  Nenhuma Saída de Nota Fiscal"
                                       : "  " + QString::number(c.notes.size()) + " Registro(s) Listado(s)");
  }
}

TEST_F(SaidaNfListTest, TheCustomerFilterTakesThePickedCustomerAndItsCnpj) {
  // The first lambda triggers the picker; the second drives the modal it opens. Choosing the
  // customer must fill both the name and the CNPJ edits.
  withModal([&] { window->pickFilter("Edit1"); },
            [&](QWidget* modal) {
              auto* picker = picker_cast(modal);
              ASSERT_TRUE(picker);
              ASSERT_TRUE(picker->QrySelect()->locate("NOME", "MARIA TRANSPORTES"));
              picker->OkBtnClick();
            });
  EXPECT_EQ(window->filterEdit("Edit1")->text(), "MARIA TRANSPORTES");
  EXPECT_EQ(window->filterEdit("Edit2")->text(), "12345678000195");
  click(Command::Gerar);
  EXPECT_EQ(listed(), (QList<qint64>{first}));
}

TEST_F(SaidaNfListTest, TheTotalIncludesCancelledNotesAndListedCoupons) {
  click(Command::Gerar);
  EXPECT_EQ(window->listedNotes(), 4);
  // 194,0 is 120 + 45,5 + 10 + 18,5: the cancelled note and the coupon both count.
  EXPECT_EQ(window->listedTotal().toDecimal(), Decimal(1940, 1));
  window->filterCheck("CheckBox1")->setChecked(false);
  EXPECT_TRUE(window->resultShown()) << "the coupons' box does not withdraw the result";
  click(Command::Gerar);
  // With coupons left out, the coupon's 18,5 comes off: 194,0 − 18,5 = 175,5.
  EXPECT_EQ(window->listedTotal().toDecimal(), Decimal(1755, 1));
  // Choosing the shipping-period button before Limpar shows that Limpar keeps the period column as
  // well as the coupons box.
  window->filterControl("RadioGroup1")->findChildren<QRadioButton*>()[1]->setChecked(true);
  click(Command::Limpar);
  EXPECT_FALSE(window->filterCheck("CheckBox1")->isChecked()) << "Limpar leaves the coupons' box";
  EXPECT_EQ(window->filterInput("RadioGroup1").choice, 1) << "and the period's column";
}

TEST_F(SaidaNfListTest, CellsShowTheNotesStateAndCustomerAndTheItemsWarranty) {
  // On the first note, the oil row's sale warranty ends today at midnight, and the manufacturer
  // warranty on both rows ended in 2020.
  exec("update PEDIDOS_ITENS set FIM_GARANTIA_APOS_VENDA = :D where COD_PEDIDOS = :P and REF_PRODUTOS = '7891'",
       {{"D", QDateTime(QDate::currentDate(), QTime(0, 0))}, {"P", first}});
  exec("update PEDIDOS_ITENS set FIM_GARANTIA_FABRICANTE = '2020-01-01 10:00:00' where COD_PEDIDOS = :P",
       {{"P", first}});
  click(Command::Gerar);
  QTableView* notes = window->DBGrid1();
  const QList<qint64> keys = listed();
  const int rowCancelled = int(keys.indexOf(cancelled)), rowGone = int(keys.indexOf(second)),
            rowWalkIn = int(keys.indexOf(cancelled)), rowFirst = int(keys.indexOf(first));
  EXPECT_EQ(drawn(notes, rowCancelled, 0), "000003 - Cancelada");
  EXPECT_EQ(colour(notes, rowCancelled, 0), QColor(Qt::red));
  EXPECT_EQ(drawn(notes, rowFirst, 0), "000001");
  EXPECT_EQ(drawn(notes, rowWalkIn, 2), "- Venda Avulso -");
  EXPECT_EQ(drawn(notes, rowGone, 2), "JOSÉ EXCLUÍDO - Cliente Excluido -");
  // A deleted customer is drawn in dark red, which is not the pure red used for cancelled notes
  // and lapsed warranties.
  EXPECT_EQ(colour(notes, rowGone, 2), QColor(0x80, 0, 0));
  EXPECT_EQ(drawn(notes, rowFirst, 2), "MARIA TRANSPORTES");

  select(first);
  QTableView* items = window->DBGrid2();
  ASSERT_EQ(items->model()->rowCount(), 2);
  // The items grid sorts by product name, so the filter comes before the oil.
  EXPECT_EQ(items->model()->index(0, 1).data().toString(), "FILTRO DE AR") << "items by product";
  const int rowOil = 1, rowFilter = 0;
  EXPECT_EQ(drawn(items, rowOil, 4), text::formatDate(QDate::currentDate()) + " 00:00:00");
  EXPECT_EQ(colour(items, rowOil, 4), QColor(0, 128, 0));
  // The filter row has no sale warranty date, so the cell shows the padded "Sem Garantia" text in
  // red. A date that has not passed (today) is green; 2020 is red.
  EXPECT_EQ(drawn(items, rowFilter, 4), "       - Sem Garantia -");
  EXPECT_EQ(colour(items, rowFilter, 4), QColor(Qt::red));
  EXPECT_EQ(drawn(items, rowOil, 5), "01/01/2020 10:00:00");
  EXPECT_EQ(colour(items, rowOil, 5), QColor(Qt::red));
}

// Cancelling gives back what the first note took: the oil returns to 98 + 2 and the filter to 48 +
// 1. Re-enabling with Yes takes it again. Answering No leaves both the state and the stock alone.
TEST_F(SaidaNfListTest, AlterarCancelsAndReEnablesWithTheStockOnce) {
  click(Command::Gerar);
  select(first);
  prompt.answers = {ui::Answer::Yes};
  click(Command::Alterar);
  EXPECT_EQ(boxTexts().back(), "Deseja cancelar esta Nota Fiscal?");
  EXPECT_EQ(state(first), "S");
  EXPECT_EQ(stock(oil), "100.000");
  EXPECT_EQ(stock(filter), "49.000");
  EXPECT_EQ(drawn(window->DBGrid1(), int(listed().indexOf(first)), 0), "000001 - Cancelada");

  select(first);
  prompt.answers = {ui::Answer::No};
  click(Command::Alterar);
  EXPECT_EQ(boxTexts().back(), "Deseja habilitar esta Nota Fiscal?");
  EXPECT_EQ(state(first), "S");

  select(first);
  prompt.answers = {ui::Answer::Yes};
  click(Command::Alterar);
  EXPECT_EQ(state(first), "N");
  EXPECT_EQ(stock(oil), "98.000");
  EXPECT_EQ(stock(filter), "48.000");

  // Another station cancels the note the listing still shows as active.
  exec("update PEDIDOS set SITUACAO_NF = 'S' where COD_PEDIDOS = :C", {{"C", second}});
  select(second);
  // Cleared so that boxTexts() counts only the boxes this click raises.
  prompt.boxes.clear();
  prompt.answers = {ui::Answer::Yes};
  click(Command::Alterar);
  // The first box is the cancel question. The second reports that the row changed on another
  // station, and the filter's stock stays at 48, not moved twice.
  ASSERT_EQ(boxTexts().size(), 2u);
  EXPECT_TRUE(boxTexts()[1].startsWith("Esta Nota Fiscal foi alterada"));
  EXPECT_EQ(stock(filter), "48.000");

  select(coupon);
  prompt.boxes.clear();
  // With no answers queued, any box would show up in boxTexts(), so an empty list means the coupon
  // raises no question at all.
  click(Command::Alterar);
  EXPECT_TRUE(boxTexts().isEmpty()) << "a coupon is neither cancelled nor re-enabled";
}

// A cancelled note re-enabled over stock sold meanwhile: the clerk reads
// which product would go below zero, and decides.
TEST_F(SaidaNfListTest, ReEnablingOverStockSoldMeanwhileAsksFirst) {
  // The cancelled note holds one unit of oil, so re-enabling it would take the stock from 0,5 to
  // −0,5.
  exec("update PRODUTOS set EST_ATUAL = 0.5 where COD_PRODUTOS = :C", {{"C", oil}});
  click(Command::Gerar);
  select(cancelled);
  prompt.boxes.clear();
  // The first Yes confirms the re-enable and the No declines the negative-stock warning, so
  // nothing is stored.
  prompt.answers = {ui::Answer::Yes, ui::Answer::No};
  click(Command::Alterar);
  ASSERT_EQ(boxTexts().size(), 2u) << boxTexts().join('|').toStdString();
  EXPECT_EQ(boxTexts()[1],
            "O estoque destes produtos ficará negativo:\n   ÓLEO 20W50: estoque 0,500, saem 1,000\n\n"
            "Deseja continuar com a habilitação assim mesmo?");
  EXPECT_EQ(state(cancelled), "S");
  EXPECT_EQ(stock(oil), "0.500");

  select(cancelled);
  prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
  // Accepting both questions stores the note as active, and the oil drops to 0,5 − 1 = −0,5.
  click(Command::Alterar);
  EXPECT_EQ(state(cancelled), "N");
  EXPECT_EQ(stock(oil), "-0.500");
}

// A note shown in its window and cancelled here afterwards shows the banner
// when it is opened again, and not the state its window read before.
TEST_F(SaidaNfListTest, ANoteOpenedAgainAfterItsCancelShowsItCancelled) {
  click(Command::Gerar);
  select(first);
  // Return on the selected row opens the note in its entry window. The test then checks that
  // window reads the note as active.
  QTest::keyClick(window->DBGrid1(), Qt::Key_Return);
  QApplication::processEvents();
  auto* notes = open<TSaidaNFCadFrm>("SaidaNotaMnu");
  ASSERT_TRUE(notes);
  ASSERT_EQ(notes->mainDataset()->keyValue().toInt64(), first);
  EXPECT_FALSE(notes->NotaCancelada());

  // Brings the listing back to the front to cancel the note while the entry window still shows it
  // as active.
  open<TSaidaNFListFrm>("ListSaidaNotaMnu");
  click(Command::Gerar);
  select(first);
  prompt.answers = {ui::Answer::Yes};
  click(Command::Alterar);
  ASSERT_EQ(state(first), "S");
  // 98 + 2: the cancel gave back the first note's two units of oil.
  EXPECT_EQ(stock(oil), "100.000");
  select(first);
  QTest::keyClick(window->DBGrid1(), Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(notes->mainDataset()->keyValue().toInt64(), first);
  // Opening the same note again must reread its state instead of keeping the one loaded before the
  // cancel.
  EXPECT_TRUE(notes->NotaCancelada());
  EXPECT_FALSE(notes->Panel14()->isHidden());
}

TEST_F(SaidaNfListTest, ExcluirDeletesWithTheStockTheNoteHolds) {
  click(Command::Gerar);
  select(cancelled);
  prompt.answers = {ui::Answer::Yes};
  click(Command::Del);
  EXPECT_EQ(boxTexts().back(), "Deseja excluir esta Nota Fiscal?");
  // Deleting the cancelled note leaves the oil at 98, since its unit was not taken.
  EXPECT_EQ(stock(oil), "98.000") << "a cancelled note holds no stock";

  select(second);
  prompt.answers = {ui::Answer::No};
  click(Command::Del);
  // Declining the question keeps the second note in the list.
  EXPECT_TRUE(listed().contains(second));

  select(second);
  prompt.answers = {ui::Answer::Yes};
  click(Command::Del);
  // The second note's single filter comes back: 48 + 1.
  EXPECT_EQ(stock(filter), "49.000");

  // The island's coupon: its fuel row names the oil's key as its fuel number.
  const qint64 fuel = addProduct("GC", "GASOLINA COMUM", int(oil));
  const QString fuelStock = stock(fuel);
  // An island fuel row: a day in REF_PRODUTOS, 30 litres, and the fuel number, here the oil's key,
  // in NUM_SERIE.
  addNoteItem(coupon, oil, "28/03/2024", "30", "180", QString::number(oil), "GASOLINA COMUM");
  click(Command::Gerar);
  select(coupon);
  prompt.answers = {ui::Answer::Yes};
  click(Command::Del);
  // Only the coupon's shop row of one oil is credited: 98 + 1 = 99. The fuel product's stock stays
  // unchanged.
  EXPECT_EQ(stock(oil), "99.000") << "the shop row's unit comes back, not the fuel row's 30 litres";
  EXPECT_EQ(stock(fuel), fuelStock);
  // With the cancelled note, the second note and the coupon deleted, only the first note remains.
  EXPECT_EQ(listed(), (QList<qint64>{first}));
  EXPECT_EQ(window->listedNotes(), 1);
}

TEST_F(SaidaNfListTest, ADoubleClickOrEnterOpensTheNoteInItsWindow) {
  click(Command::Gerar);
  select(second);
  // Emits the grid's signal directly, as a double click would, with the current row's index.
  emit window->DBGrid1()->doubleClicked(window->DBGrid1()->currentIndex());
  QApplication::processEvents();
  auto* notes = open<TSaidaNFCadFrm>("SaidaNotaMnu");
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->mainDataset()->keyValue().toInt64(), second);

  open<TSaidaNFListFrm>("ListSaidaNotaMnu");
  select(first);
  QTest::keyClick(window->DBGrid1(), Qt::Key_Return);
  QApplication::processEvents();
  // The same entry window now holds the first note, opened this time with Return from the listing.
  EXPECT_EQ(notes->mainDataset()->keyValue().toInt64(), first);
}

TEST_F(SaidaNfListTest, CaptionsOpenTheRegistrationsTheyName) {
  const struct {
    const char* filter;
    const char* window;
  } links[] = {{"Edit1", "TClienteCadFrm"}, {"Edit5", "TProdutoCadFrm"}, {"Edit2", "TProdutoCadFrm"}};
  for (const auto& link : links) {
    SCOPED_TRACE(link.filter);
    QTest::mouseClick(window->filterLabel(link.filter), Qt::LeftButton);
    QApplication::processEvents();
    QObject* active = principal->activeChild();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->objectName(), link.window);
    // Brings the listing back to the front so the next caption can be clicked.
    open<TSaidaNFListFrm>("ListSaidaNotaMnu");
  }
}

TEST_F(SaidaNfListTest, KeysMoveThroughTheFiltersAndEscInTheCustomerCloses) {
  QRadioButton* sale = window->filterControl("RadioGroup1")->findChildren<QRadioButton*>()[0];
  sale->setFocus();
  // Return on the sale-period button moves focus forward to the start date; Escape moves it back
  // to the serial number filter.
  QTest::keyClick(sale, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), window->filterEdit("DateEdit1"));
  sale->setFocus();
  QTest::keyClick(sale, Qt::Key_Escape);
  EXPECT_EQ(QApplication::focusWidget(), window->filterEdit("Edit6"));
  window->filterEdit("Edit3")->setFocus();
  QTest::keyClicks(window->filterEdit("Edit3"), "12a.3-");
  // The note number filter drops letters and dashes from "12a.3-", leaving "12.3".
  EXPECT_EQ(window->filterEdit("Edit3")->text(), "12.3") << "only digits and points";

  click(Command::Gerar);
  QTest::keyClick(window->DBGrid1(), Qt::Key_Escape);
  // Escape in the notes grid sends focus back to the final date.
  EXPECT_EQ(QApplication::focusWidget(), window->filterEdit("DateEdit2"));

  QPointer<QWidget> sub = window->parentWidget();
  QTest::keyClick(window->filterEdit("Edit1"), Qt::Key_Escape);
  // Escape in the customer filter closes the window. Delivering deferred deletes lets the QPointer
  // see the sub-window destroyed.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sub.isNull());
}

TEST_F(SaidaNfListTest, ImprimirPreviewsTheNotesWithTheirItemsAndTotals) {
  window->filterEdit("DateEdit1")->setText("01/03/2024");
  window->filterEdit("DateEdit2")->setText("31/03/2024");
  window->filterEdit("Edit5")->setText("7891");
  click(Command::Gerar);
  // The report is caught as shown instead of being previewed on screen.
  const std::optional<report::Report> shown = report::testing::reportShownBy([&] { click(Command::Imprimir); });
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->caption, "Relatório :: Saída de Nota Fiscal");

  const Pdf pdf = pdfOf(*shown, "TSaidaNFRepFrm");
  EXPECT_TRUE(pdf.text.contains("Listagem de Saída de Nota Fiscal"));
  EXPECT_TRUE(pdf.text.contains(principal->LogoLabel()));
  EXPECT_TRUE(hasLine(pdf.text, {"Cliente:", "MARIA TRANSPORTES", "Data da Venda:", "05/03/2024 10:00:00"}));
  // The reference filter 7891 keeps the first note, the cancelled note and the coupon. That gives
  // 120 + 10 + 18,5 = 148,50 in total, with only the cancelled note marked.
  EXPECT_TRUE(hasLine(pdf.text, {"Nº da Nota:", "000001", "Nº do Formulário:", "F1", "Data da Saída:"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Ref. Prod.", "Nº Série", "Produto", "Qnt.", "Sub-Total"}));
  EXPECT_TRUE(hasLine(pdf.text, {"7891", "SN-77", "ÓLEO 20W50", "2,000", "37,00"}));
  EXPECT_TRUE(hasLine(pdf.text, {"7892", "FILTRO DE AR", "1,000", "45,00"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Total Produtos:", "120,00", "Total Nota:", "120,00"}));
  EXPECT_TRUE(hasLine(pdf.text, {"CLIENTE AVULSO", "[CANCELADA]"}));
  EXPECT_EQ(pdf.text.count("[CANCELADA]"), 1);
  EXPECT_TRUE(hasLine(pdf.text, {"Total das Notas:", "148,50"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Informações:", "Data de Emissão: 01/03/2024 a 31/03/2024"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Referência: 7891"}));
}

TEST_F(SaidaNfListTest, ThePrintoutHasNoPeriodLineWithOneDate) {
  window->filterEdit("DateEdit2")->setText("31/03/2024");
  click(Command::Gerar);
  const SaidaNfPrintout p = window->printout();
  // With only a final date there is no period line, and with no other filter the memo is empty
  // too; all four notes are printed.
  EXPECT_TRUE(p.periodLine.isEmpty());
  EXPECT_TRUE(p.memo.isEmpty());
  EXPECT_EQ(p.notes.size(), 4u);
}

TEST_F(SaidaNfListTest, ScreenshotOfTheListingAndTheReport) {
  // Fixed size so the screenshot compares against the same layout each run.
  principal->resize(1280, 800);
  click(Command::Gerar);
  select(first);
  window->ResizeGrid(retaguarda::listing::Resize::GrowFully);
  vexo::testing::checkScreenshot(window->parentWidget(), "TSaidaNFListFrm");
  // The cancelled note selected, on the smaller desktops.
  select(cancelled);
  // Repeats the check on the back office's smaller screen sizes with the cancelled note selected.
  vexo::testing::checkOnBackOfficeScreens(
      principal.get(), [&] { return principal.get(); }, "TSaidaNFListFrm");
  // Renders the printout of everything listed, with no filter, as its own PDF.
  pdfOf(saidaNfReport(window->printout()), "TSaidaNFRepFrm-all");
}

}  // namespace
}  // namespace vexo::fiscal::testing
