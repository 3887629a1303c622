// The incoming note window on a real station database, driven through the
// back office's main window as the operator does: a note with a plain and a
// serial-numbered product typed and saved with its units, opened again from
// its key and saved after a unit was sold; the refusals; a failed save that
// keeps the edit; the serial checks in their order; the supplier's CFOP codes.
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_cad.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTabWidget>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "db/testing/gtest_qt.h"
#include "retaguarda/fiscal/tests/inventory_fixture.h"
#include "retaguarda/fiscal/tests/other_station.h"
#include "shared/search/select_frm.h"
#include "platform/testing/screenshot.h"
#include "shared/testing/wait_for.h"

namespace vexo::fiscal::testing {
namespace {

using data::Command;
using data::DatasetState;
using ui::Answer;

// Parses a literal such as "13" into a Decimal for comparison with stored and shown figures; the
// parse result is dereferenced directly, so only well-formed literals are passed.
Decimal dec(const char* text) { return *Decimal::parse(text); }

// The operator's steps as helpers over the window's widgets, keys and modal picker; seed() fills
// the three keys at the end, which the tests use in raw inserts and stock checks.
class EntradaNfCadTest : public InventoryTest {
 protected:
  // A station with an informant in SP, a supplier in SP with a tax number, a customer and a
  // supplier marked 'EX', and two products starting with a stock of 10 each, as the later checks
  // of 13 and 12 after receiving 3 and 2 show.
  void seed() {
    exec(
        "insert into SINTEGRA_INFO (UF, CONTRIBUINTE_IPI, SUBSTITUTO_TRIBUTARIO, ENABLED_SINTEGRA) values ('SP', 0, 0, "
        "1)");
    exec("insert into CADASTRO (NOME, TIPO, UF, CGCCPF) values ('DISTRIBUIDORA SUL', 'F', 'SP', '11222333000181')");
    exec("insert into CADASTRO (NOME, TIPO, UF) values ('CLIENTE BALCAO', 'C', 'SP')");
    exec("insert into CADASTRO (NOME, TIPO, UF) values ('IMPORTADORA', 'F', 'EX')");
    // The supplier's key is kept for raw inserts, such as the note that makes a number taken.
    supplier = stored("select CODCLI from CADASTRO where NOME = 'DISTRIBUIDORA SUL'").toInt64();
    plain = addStock("100", "OLEO 1L", "10", "1");
    pump = addStock("200", "BOMBA DAGUA", "10", "1");
    // With ENABLE_NUMSERIE set, each pump received needs one serial unit per unit of quantity
    // before the note can be saved.
    exec("update PRODUTOS set ENABLE_NUMSERIE = 1 where COD_PRODUTOS = :P", {{"P", pump}});
  }
  // A fixed size, so the layout does not depend on where the window was last left.
  TEntradaNFCadFrm* openEntry() {
    auto* window = open<TEntradaNFCadFrm>("EntradaNotaMnu");
    window->resize(1100, 720);
    return window;
  }
  // Types over the box's text, as after the focus selected it.
  void type(QWidget* w, const QString& text) {
    // The focus comes first so the keys reach this widget; a line edit is selected so the typed
    // text replaces what it held, while other widgets receive the keys as they are.
    w->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
    QTest::keyClicks(w, text);
  }
  // Enter is what commits a box in this window: in the reference it looks the product up, in
  // "Valor IPI:" it adds the row, in the supplier date it commits a unit.
  void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

  void chooseSupplier(TEntradaNFCadFrm* w, const QString& name) {
    // The picker is modal, so it is driven from the callback; a failed ASSERT there ends only the
    // callback, not the test.
    withModal([&] { w->pickerButton("COD_CLI_FORNECEDOR")->click(); },
              [&](QWidget* modal) {
                auto& picker = *picker_cast(modal);
                ASSERT_TRUE(picker.QrySelect()->locate("NOME", name));
                picker.OkBtnClick();
              });
  }
  static void choose(QComboBox* box, const QString& data) {
    // The item is found by its data (a code such as "1102"), not by its shown text.
    const int index = box->findData(data);
    ASSERT_GE(index, 0) << data.toStdString();
    box->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt emits only on user choice; the
    // window reacts to activated, so it is emitted by hand.
    emit box->activated(index);
  }
  // The header of a complete note.
  void fillHeader(TEntradaNFCadFrm* w, const QString& number) {
    // The supplier comes first: the CFOP list depends on the supplier's state, so choosing CFOP
    // before it would find other codes or none.
    chooseSupplier(w, "DISTRIBUIDORA SUL");
    choose(w->list("CFOP"), "1102");
    qobject_cast<QLineEdit*>(w->control("DATAHORA_EMISSAO"))->setText("01/12/26");
    // The reception date 02/12/26 is the purchase date; it becomes ULT_COMPRA and the start of the
    // supplier warranty, e.g. 365 days give 2027-12-02.
    qobject_cast<QLineEdit*>(w->control("DATAHORA_RECEBIMENTO"))->setText("02/12/26");
    qobject_cast<QLineEdit*>(w->control("NUM_NF"))->setText(number);
    qobject_cast<QLineEdit*>(w->control("NUM_FORM"))->setText("1");
    choose(w->list("COD_FISCAL_ICMS"), "1");
    choose(w->list("COD_FISCAL_IPI"), "1");
  }
  // An item typed by its reference, added by Enter in "Valor IPI:".
  void addItem(TEntradaNFCadFrm* w, const QString& reference, const QString& quantity, const QString& price,
               const QString& discount = {}) {
    // The reference box also takes serial numbers on the serial page, so it is cleared before a
    // product's reference is typed.
    w->referenceEdit()->clear();
    type(w->referenceEdit(), reference);
    enter(w->referenceEdit());
    type(w->quantityEdit(), quantity);

    type(w->priceEdit(), price);
    // A discount is typed only when given; otherwise the box keeps what the window put there.
    if (!discount.isEmpty()) type(w->discountEdit(), discount);
    // Enter in the IPI value adds the row; for a serial product it also opens the serial page, as
    // typedNote checks.
    enter(w->ipiValueEdit());
  }
  // A serial unit typed on the serial page, committed by Enter in its date.
  void addUnit(TEntradaNFCadFrm* w, const QString& number, const QString& days = {}) {
    // The serial page reuses the reference box for the number.
    type(w->referenceEdit(), number);
    // Without days the warranty box keeps its last value, so the second unit of typedNote takes no
    // days of its own.
    if (!days.isEmpty()) {
      w->supplierDaysEdit()->clear();
      type(w->supplierDaysEdit(), days);
    }
    enter(w->supplierDateEdit());
  }
  QStringList inStock() {
    // A separate attachment and transaction see only committed rows, so this shows what a save
    // committed, not what the window's transaction holds; sorted so lists compare in a fixed
    // order.
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    QStringList out;
    for (const auto& row : t.select("select NUM_SERIE from PRODUTOS_NSERIE order by NUM_SERIE"))
      out << row[0].toString();
    return out;
  }
  Decimal stockOf(qint64 product) {
    return stored("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = :P", {{"P", product}}).toDecimal();
  }
  // A typed note with the plain product and two units of the pump (the pump on top).
  TEntradaNFCadFrm* typedNote(const QString& number = "4711") {
    // The pump is added after the plain product, so it is the newest and listed on top; its two
    // units fill its quantity of 2.
    auto* w = openEntry();
    click(Command::New);
    fillHeader(w, number);
    addItem(w, "100", "3", "10");
    addItem(w, "200", "2", "150");
    EXPECT_TRUE(w->onSerialPage());
    addUnit(w, "SN-1", "365");
    addUnit(w, "SN-2");
    return w;
  }

  // A new note of three of the plain product, typed on a seeded station.
  TEntradaNFCadFrm* plainNote() {
    // Seeds the station itself, so tests starting with it call no seed() of their own.
    seed();
    auto* w = openEntry();
    click(Command::New);
    fillHeader(w, "4711");
    addItem(w, "100", "3", "10");
    return w;
  }

  qint64 supplier = 0, plain = 0, pump = 0;
};

TEST_F(EntradaNfCadTest, ANoteWithASerialProductIsSavedWithItsUnitsStockAndCost) {
  seed();
  auto* w = typedNote();
  // Two units for a quantity of 2 complete the pump, and the window leaves the serial page by
  // itself.
  EXPECT_FALSE(w->onSerialPage()) << "the second unit of two ends the serial page";
  ASSERT_EQ(w->itemList()->topLevelItemCount(), 2);
  EXPECT_EQ(w->itemList()->topLevelItem(0)->text(0), "200") << "newest on top";
  // Column 8 is the row's subtotal in the window's comma format: 2 × 150 = 300,00.
  EXPECT_EQ(w->itemList()->topLevelItem(0)->text(8), "300,00");
  // Column 13 holds the row's ItemState text: "1" for an added row.
  EXPECT_EQ(w->itemList()->topLevelItem(0)->text(13), "1") << "added";
  // 3 × 10 + 2 × 150 = 330; with no freight or taxes the note's total equals the products' total.
  EXPECT_EQ(w->decimalEntry("VALOR_TOTALPRODUTO")->value(), dec("330"));
  EXPECT_EQ(w->decimalEntry("VALOR_TOTALNF")->value(), dec("330"));
  ASSERT_EQ(w->items().units().size(), 2u);
  EXPECT_EQ(w->items().units().back().supplierWarrantyEnd, QDate(2027, 12, 2)) << "reception date + 365 days";

  click(Command::Save);
  // Browse means the save went through; on a refusal the window stays in Insert and the box texts
  // tell why.
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  // Each stock rises by the item's quantity: 10 + 3 = 13 and 10 + 2 = 12.
  EXPECT_EQ(stockOf(plain), dec("13"));
  EXPECT_EQ(stockOf(pump), dec("12"));
  // The product's cost becomes the unit price of this purchase.
  EXPECT_EQ(stored("select PRC_CUSTO from PRODUTOS where COD_PRODUTOS = :P", {{"P", pump}}).toDecimal(), dec("150"));
  EXPECT_EQ(stored("select ULT_COMPRA from PRODUTOS where COD_PRODUTOS = :P", {{"P", plain}}).toDateTime().date(),
            QDate(2026, 12, 2));
  // The first listed row is stored as item 1, and the list is newest first, so item 1 is the pump.
  EXPECT_EQ(stored("select REF_PRODUTOS from NF_ENTRADA_ITENS where NUM_ITEM = 1").toString(), "200");
  // The header's texts come from stored data: the CFOP's description, the supplier's name, the
  // model and the ICMS code chosen.
  EXPECT_EQ(stored("select NATUREZA_OP || '|' || NOME_FORNECEDOR || '|' || MODELO_NF || '|' || COD_FISCAL_ICMS "
                   "from NF_ENTRADA where NUM_NF = '4711'")
                .toString(),
            "Compra para comercialização|DISTRIBUIDORA SUL|1A|1");
  EXPECT_EQ(inStock(), (QStringList{"SN-1", "SN-2"}));
  EXPECT_EQ(w->itemList()->topLevelItemCount(), 0) << "a saved note leaves the form";

  // The island sells SN-1; the note is opened again by its key, changed and saved.
  exec("delete from PRODUTOS_NSERIE where NUM_SERIE = 'SN-1'");
  exec("insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, NUM_SERIE, QUANTIDADE) values (0, :P, 'SN-1', 1)",
       {{"P", pump}});
  const qint64 key = stored("select COD_NF_ENTRADA from NF_ENTRADA where NUM_NF = '4711'").toInt64();
  // openOnKey loads the stored note into the open window, so w shows it.
  ASSERT_TRUE(TEntradaNFCadFrm::openOnKey(*principal, key));
  ASSERT_EQ(w->itemList()->topLevelItemCount(), 2);
  // Loaded rows come in reverse of their item numbers: item 2, the plain product, is on top.
  EXPECT_EQ(w->itemList()->topLevelItem(0)->text(0), "100") << "the item stored last on top";
  // A price read from the database shows three decimal places, unlike a typed one.
  EXPECT_EQ(w->itemList()->topLevelItem(1)->text(6), "150,000") << "a loaded price shows three places";
  EXPECT_EQ(w->itemList()->topLevelItem(0)->text(13), "0") << "loaded";
  click(Command::Alterar);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Edit);
  // A save over a stored note takes its stock back and writes it again: the plain product ends at
  // 13, not 16.
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  EXPECT_EQ(stockOf(plain), dec("13"));
  // Only units still in stock go back; SN-1, sold meanwhile, stays out.
  EXPECT_EQ(inStock(), QStringList{"SN-2"}) << "a sold unit stays sold";
  // Both units stay on the note's serial rows, the sold one included.
  EXPECT_EQ(count("NF_ENTRADA_NSERIE"), 2);
}

TEST_F(EntradaNfCadTest, OpeningANoteOverAnUnsavedEditAsksFirst) {
  seed();
  auto* w = typedNote();
  click(Command::Save);
  const qint64 key = stored("select COD_NF_ENTRADA from NF_ENTRADA where NUM_NF = '4711'").toInt64();
  click(Command::New);
  fillHeader(w, "4712");
  addItem(w, "100", "1", "10");
  // No to the leave-without-saving question keeps the typed note in Insert.
  prompt.answers = {Answer::No};
  EXPECT_FALSE(TEntradaNFCadFrm::openOnKey(*principal, key));
  EXPECT_TRUE(boxTexts().back().startsWith("Deseja Sair Sem Salvar?"));
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Insert);
  EXPECT_EQ(w->itemList()->topLevelItemCount(), 1) << "No keeps the edit";
  prompt.answers = {Answer::Yes};
  // Yes drops the typed note and loads the stored one with its two items.
  EXPECT_TRUE(TEntradaNFCadFrm::openOnKey(*principal, key));
  EXPECT_EQ(w->itemList()->topLevelItemCount(), 2);
}

TEST_F(EntradaNfCadTest, RefusalsKeepTheNoteInEdit) {
  seed();
  auto* w = openEntry();
  click(Command::New);
  fillHeader(w, "4711");
  // A note with no items is refused before anything else is checked.
  click(Command::Save);
  EXPECT_EQ(boxTexts().back(), "A Nota Fiscal deve ter pelo menos um item cadastrado.");

  // The same number from the same supplier is refused; from another supplier it is not.
  exec(
      "insert into NF_ENTRADA (NUM_NF, COD_CLI_FORNECEDOR, FISCAL, ICMS_SUBST_INT, SITUACAO_NF) values ('4711', :S, "
      "0, 0, 'N')",
      {{"S", supplier}});
  addItem(w, "100", "3", "10");
  click(Command::Save);
  EXPECT_EQ(boxTexts().back(),
            "Já existe uma Nota Fiscal de Entrada com o Nº: 4711\n para o Fornecedor: DISTRIBUIDORA SUL. Verifique!");
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Insert);

  // Units missing for a serial product.
  qobject_cast<QLineEdit*>(w->control("NUM_NF"))->setText("4712");
  addItem(w, "200", "2", "150");
  addUnit(w, "SN-1");
  // Escape leaves the serial page with one unit of two and says so, but does not drop the row.
  QTest::keyClick(w->referenceEdit(), Qt::Key_Escape);
  EXPECT_EQ(boxTexts().back(),
            "O Quantidade de Itens Cadastrado(s) é superior a Quantidade de Nº de Série (1,00).\nPor favor, corrija os "
            "dados do Produto antes de Salvar a Nota.");
  // The save refuses a serial product whose units do not match its quantity, and writes no item.
  click(Command::Save);
  EXPECT_EQ(boxTexts().back(),
            "A Quantidade de Nº Serie Cadastrada para o Produto abaixo\né diferente da Quantidade declarada, Por favor "
            "Verifique!\n\nProduto: BOMBA DAGUA\nReferencia: 200");
  EXPECT_EQ(count("NF_ENTRADA_ITENS"), 0);

  // Mandatory fields: a missing form number marks its label.
  w->list("COD_FISCAL_IPI")->setCurrentIndex(0);
  qobject_cast<QLineEdit*>(w->control("NUM_FORM"))->clear();
  w->itemList()->setCurrentItem(w->itemList()->topLevelItem(0));
  prompt.answers = {Answer::Yes};
  // Delete on the selected row asks first; Yes removes the row and the units typed for it.
  QTest::keyClick(w->itemList(), Qt::Key_Delete);
  EXPECT_EQ(boxTexts().back(), "Deseja Realmente excluir esse Produto  (Ref. 200) da sua Lista?");
  EXPECT_TRUE(w->items().units().empty()) << "the row's units go with it";
  click(Command::Save);
  // Each missing mandatory field marks its label, while a filled one such as NUM_NF stays
  // unmarked.
  EXPECT_TRUE(marked(w->label("NUM_FORM")));
  EXPECT_TRUE(marked(w->label("COD_FISCAL_IPI")));
  EXPECT_FALSE(marked(w->label("NUM_NF")));
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Insert);
  EXPECT_EQ(count("NF_ENTRADA_ITENS"), 0);
}

TEST_F(EntradaNfCadTest, AFailedSaveStoresNothingAndKeepsTheEdit) {
  seed();
  // The database refuses one serial number, after the header, the items and the stock were written.
  {
    // The constraint is committed from another attachment before the window opens, so the window's
    // save meets it when it inserts the unit FALHA, after the header, items and stock.
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    t.executeDdl("alter table PRODUTOS_NSERIE add constraint CK_TEST_FALHA check (NUM_SERIE <> 'FALHA')");
    t.commit();
  }
  auto* w = openEntry();
  click(Command::New);
  fillHeader(w, "4711");
  addItem(w, "100", "3", "10");
  addItem(w, "200", "2", "150");
  addUnit(w, "SN-1");
  addUnit(w, "FALHA");
  click(Command::Save);
  // The failed save is rolled back whole: the window keeps its rows and units in Insert, and
  // neither notes, items, stock nor units changed in the database.
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Insert);
  EXPECT_EQ(w->itemList()->topLevelItemCount(), 2);
  EXPECT_EQ(w->items().units().size(), 2u);
  EXPECT_EQ(count("NF_ENTRADA where COD_NF_ENTRADA > 0"), 0);
  EXPECT_EQ(count("NF_ENTRADA_ITENS"), 0);
  EXPECT_EQ(stockOf(plain), dec("10"));
  EXPECT_TRUE(inStock().isEmpty());
}

TEST_F(EntradaNfCadTest, SerialNumbersAreCheckedInTheirOrderUpToTheQuantity) {
  seed();
  // One unit in stock and one unit sold, both of the pump, for the in-stock and sold refusals.
  exec("insert into PRODUTOS_NSERIE (NUM_SERIE, COD_PRODUTOS) values ('EST-1', :P)", {{"P", pump}});
  exec(
      "insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, NUM_SERIE, PRODUTO, QUANTIDADE) values (0, :P, 'VEN-1', "
      "'BOMBA DAGUA', 1)",
      {{"P", pump}});
  // A second serial product, with a stock of 0, so a number already typed on this note belongs to
  // another item.
  const qint64 radio = addStock("300", "RADIO", "0", "1");
  exec("update PRODUTOS set ENABLE_NUMSERIE = 1 where COD_PRODUTOS = :P", {{"P", radio}});
  auto* w = openEntry();
  click(Command::New);
  fillHeader(w, "4711");
  addItem(w, "300", "1", "50");
  addUnit(w, "X-1");
  // The pump's quantity of 3 opens its serial page, where the refused numbers are tried.
  addItem(w, "200", "3", "150");
  ASSERT_TRUE(w->onSerialPage());
  // The refusals in the order they are checked: a number on this note, a product's reference, a
  // number sold, a unit in stock.
  const struct {
    const char* number;
    const char* box;
  } refused[] = {
      {"X-1", "Esse Nº Série já está sendo utilizado nessa Nota."},
      {"100",
       "Esse Nº de Série já está Cadastrado para o Produto:\nOLEO 1L como Referência.\nDigite um outro diferente."},
      {"VEN-1",
       "Esse Nº de Série já foi utilizado para a venda do\nProduto: BOMBA DAGUA\nReferência: 200\nDigite um "
       "outro diferente."},
      {"EST-1",
       "Esse Nº de Série já está Cadastrado para o Produto:\nBOMBA DAGUA  Referência: 200\nDigite um outro "
       "diferente."},
  };
  // Each refused number adds no unit, as the count of 0 after the loop shows.
  for (const auto& c : refused) {
    w->referenceEdit()->clear();
    addUnit(w, c.number);
    EXPECT_EQ(boxTexts().back(), c.box) << c.number;
  }
  EXPECT_EQ(w->items().countOf(pump), 0);
  for (const char* number : {"A-1", "A-2"}) {
    w->referenceEdit()->clear();
    addUnit(w, number);
  }
  w->itemList()->setCurrentItem(w->itemList()->topLevelItem(0));
  // The sizes and screenshot only run when a screenshot folder is set in the environment.
  principal->resize(1320, 860);  // a workspace the window fits in whole
  w->parentWidget()->resize(1200, 760);
  ASSERT_TRUE(vexo::testing::waitFor([&] { return w->parentWidget()->size() == QSize(1200, 760); }));
  if (const QString out = qEnvironmentVariable("VEXO_SCREENSHOT_DIR"); !out.isEmpty())
    vexo::testing::checkScreenshot(principal.get(), "entrada-nf-serie");
  // The same product's number again: offered for removal.
  prompt.answers = {Answer::No};
  // A number already on this product's list is offered for removal; No keeps both units.
  addUnit(w, "A-1");
  EXPECT_EQ(boxTexts().back(), "Esse Nº Série já está sendo utilizado nessa Nota.\nDeseja Exclui-lo?");
  EXPECT_EQ(w->items().countOf(pump), 2);
  w->referenceEdit()->clear();
  // The third unit completes the quantity of 3 and closes the serial page.
  addUnit(w, "A-3");
  EXPECT_FALSE(w->onSerialPage()) << "three units for a quantity of 3";

  // A fourth unit on the quantity of 3 is refused with the count it would make.
  ASSERT_EQ(w->itemList()->topLevelItem(0)->text(0), "200");
  // Selecting the row again and turning to its serial page lets the operator type past the
  // quantity.
  w->itemList()->setCurrentItem(w->itemList()->topLevelItem(0));
  EXPECT_EQ(w->serialList()->topLevelItemCount(), 3);
  w->innerPages()->setCurrentIndex(1);  // the operator opens the row's serial page
  ASSERT_TRUE(w->onSerialPage());
  addUnit(w, "A-4");
  // The fourth unit is refused with the count it would make, 4,00 against a quantity of 3, and the
  // page closes.
  EXPECT_EQ(boxTexts().back(),
            "O Quantidade de Itens Cadastrado(s) é inferior a Quantidade de Nº de Série (4,00) que está tentando "
            "Cadastrar.\n\nPor favor Corrija os dados do Produto.");
  EXPECT_EQ(w->items().countOf(pump), 3);
  EXPECT_FALSE(w->onSerialPage());
  if (const QString out = qEnvironmentVariable("VEXO_SCREENSHOT_DIR"); !out.isEmpty()) {
    type(w->referenceEdit(), "100");
    enter(w->referenceEdit());
    type(w->quantityEdit(), "2");
    type(w->priceEdit(), "12,5");
    ASSERT_TRUE(vexo::testing::waitFor([&] { return w->priceEdit()->isVisible(); }));
    vexo::testing::checkScreenshot(principal.get(), "entrada-nf-itens");
    w->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(vexo::testing::waitFor([&] { return w->tabs()->currentWidget()->isVisible(); }));
    vexo::testing::checkScreenshot(principal.get(), "entrada-nf-impostos");
    vexo::testing::checkOnBackOfficeScreens(
        principal.get(), [&] { return principal.get(); }, "entrada-nf-impostos");
  }
}

// The serial page on the back office's screens: its warranty entries and
// four units at least in sight, not one and a half.
TEST_F(EntradaNfCadTest, TheSerialPageShowsFourUnitsScreenshot) {
  seed();
  // One pass for each back-office screen size, each with its own screenshot name.
  for (const QSize& screen : vexo::testing::kBackOfficeScreens) {
    const QString name = QString("entrada-nf-serie-%1x%2").arg(screen.width()).arg(screen.height());
    SCOPED_TRACE(name.toStdString());
    vexo::testing::showOnScreen(principal.get(), screen, true);
    // The checks wait until the workspace fills the screen's area, or the window would be laid out
    // for the old size.
    ASSERT_TRUE(vexo::testing::waitFor([&] {  // the workspace takes its new size
      return principal->frameGeometry().size() == principal->screen()->availableGeometry().size();
    }));
    // Opened as the clerk opens it, at its own size inside the screen's area.
    auto* w = open<TEntradaNFCadFrm>("EntradaNotaMnu");
    click(Command::New);
    fillHeader(w, "4711");
    addItem(w, "200", "5", "150");
    ASSERT_TRUE(w->onSerialPage());
    for (const char* number : {"A-1", "A-2", "A-3", "A-4"}) {
      w->referenceEdit()->clear();
      addUnit(w, number);
    }
    ASSERT_TRUE(w->onSerialPage());
    ASSERT_EQ(w->serialList()->topLevelItemCount(), 4);
    // Events are processed so the list lays out its rows before they are measured.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QTreeWidget* list = w->serialList();
    const int row = list->visualItemRect(list->topLevelItem(0)).height();
    ASSERT_GT(row, 0);
    // The viewport must hold at least four rows: with rows of 20 pixels, 80 or more.
    EXPECT_GE(list->viewport()->height(), 4 * row) << "rows in sight: " << double(list->viewport()->height()) / row;
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->topLevelItem(3))));
    EXPECT_TRUE(w->supplierDateEdit()->isVisible());
    vexo::testing::checkScreenshotOn(principal.get(), screen, name);
    // Closing asks whether to leave without saving; Yes lets the next screen start from a closed
    // window.
    prompt.answers = {Answer::Yes};  // "Deseja Sair Sem Salvar?": the note left unsaved
    w->parentWidget()->close();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
}

TEST_F(EntradaNfCadTest, ThePickerOffersSuppliersAndTheirStatesCodes) {
  seed();
  // A code of the 3 series, so a supplier abroad has one to be offered.
  exec("insert into CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO) values (3102, 'Compra para comercialização')");
  auto* w = openEntry();
  click(Command::New);
  // The CFOP codes reduced to their distinct first digits, the part that tells the purchase's
  // scope.
  auto codes = [&] {
    QStringList firsts;
    for (int i = 0; i < w->list("CFOP")->count(); ++i) firsts << w->list("CFOP")->itemData(i).toString().left(1);
    firsts.removeDuplicates();
    return firsts;
  };
  QStringList offered;
  withModal([&] { w->pickerButton("COD_CLI_FORNECEDOR")->click(); },
            [&](QWidget* modal) {
              auto& picker = *picker_cast(modal);
              // Reads the picker's rows until fetchRow finds none.
              for (int r = 0; picker.QrySelect()->fetchRow(r); ++r)
                offered << picker.QrySelect()->fieldAt(r, "NOME").toString();
              ASSERT_TRUE(picker.QrySelect()->locate("NOME", "DISTRIBUIDORA SUL"));
              picker.OkBtnClick();
            });
  // The customer of type 'C' is not offered; both suppliers are, whatever their state.
  EXPECT_EQ(offered, (QStringList{"DISTRIBUIDORA SUL", "IMPORTADORA"})) << "customers are not suppliers";
  // A supplier in the informant's state SP gets only codes starting with 1.
  EXPECT_EQ(codes(), QStringList{"1"}) << "the informant's own state";
  chooseSupplier(w, "IMPORTADORA");
  // Choosing the supplier marked 'EX' swaps the list to the codes starting with 3.
  EXPECT_EQ(codes(), QStringList{"3"}) << "abroad";
}

// A new station has no informant yet: the clerk is told what is missing and
// where to register it, at the supplier's choice and at SALVAR, and the codes
// follow the informant registered meanwhile at another station.
TEST_F(EntradaNfCadTest, WithoutAnInformantTheClerkIsToldWhereToRegisterItAndTheCodesFollowIt) {
  seed();
  // No informant: the station's own state is unknown.
  exec("delete from SINTEGRA_INFO");
  const QString missing =
      "Nenhum Informante do SIntegra está cadastrado: sem o estado (UF) do posto, a lista de CFOP não separa as "
      "compras dentro do estado das compras de outros estados.\nCadastre o informante em Programa > SIntegra > "
      "Cadastro de Informante; a lista de CFOP o segue assim que ele for gravado.";
  auto* w = openEntry();
  click(Command::New);
  chooseSupplier(w, "DISTRIBUIDORA SUL");
  // Without the station's state, the SP supplier is offered the codes for another state.
  EXPECT_EQ(w->list("CFOP")->count(), 3) << "the purchases from another state: 2102, 2403, 2652";
  EXPECT_EQ(boxTexts(), QStringList{missing});
  qobject_cast<QLineEdit*>(w->control("DATAHORA_EMISSAO"))->setText("01/12/26");
  qobject_cast<QLineEdit*>(w->control("DATAHORA_RECEBIMENTO"))->setText("02/12/26");
  qobject_cast<QLineEdit*>(w->control("NUM_NF"))->setText("9001");
  qobject_cast<QLineEdit*>(w->control("NUM_FORM"))->setText("1");
  choose(w->list("COD_FISCAL_ICMS"), "1");
  choose(w->list("COD_FISCAL_IPI"), "1");
  addItem(w, "100", "3", "10");
  // The boxes are cleared so only what the save says is compared.
  prompt.boxes.clear();
  click(Command::Save);
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Insert);
  EXPECT_EQ(boxTexts(), QStringList{missing}) << "what is missing, not only that a field is";
  EXPECT_TRUE(marked(w->label("CFOP")));

  // Registered at another station while the note waits.
  exec(
      "insert into SINTEGRA_INFO (UF, CONTRIBUINTE_IPI, SUBSTITUTO_TRIBUTARIO, ENABLED_SINTEGRA) values ('SP', 0, "
      "0, 1)");
  QFocusEvent clerkComesBack(QEvent::FocusIn, Qt::TabFocusReason);  // to the list, as by Tab
  // A focus-in reloads the CFOP list from the informant stored meanwhile, with no reopening.
  QApplication::sendEvent(w->list("CFOP"), &clerkComesBack);
  ASSERT_GE(w->list("CFOP")->findData("1102"), 0);
  choose(w->list("CFOP"), "1102");
  prompt.boxes.clear();
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join('|').toStdString();
  // The saved note carries the code chosen after the list was reloaded.
  EXPECT_EQ(stored("select CFOP from NF_ENTRADA where NUM_NF = '9001'").toInt64(), 1102);
}

// The clerk's typed note, as the window hands it to its store, stored by the
// store alone gives the very rows the window's save stored; and a freight
// typed after the items moves the total with it.
TEST_F(EntradaNfCadTest, TheWindowStoresItsTypedNoteThroughTheStoreAndAChargeMovesTheTotal) {
  auto* w = plainNote();
  w->tabs()->setCurrentIndex(1);
  // The freight is typed on the tax tab after the items: 3 × 10 + 7 = 37.
  type(w->decimalEntry("VALOR_FRETE"), "7");
  EXPECT_EQ(w->decimalEntry("VALOR_TOTALNF")->value(), dec("37")) << "30 + 7";
  // The note as the window hands it to its store, taken before the save clears the form.
  IncomingNote typed = w->typedNote();
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join('|').toStdString();
  const qint64 byWindow = stored("select COD_NF_ENTRADA from NF_ENTRADA where NUM_NF = '4711'").toInt64();

  // A new number, or the store would refuse it as taken by the window's note.
  typed.header.set("NUM_NF", "4712");
  // The store runs in the window's transaction with the user's and sector's stamp, and
  // commitRetaining commits while keeping the transaction open.
  const qint64 byStore = saveIncomingNote(dm.IBTransaction1(), typed, {dm.CurrentUserCode, dm.CurrentSectorCode});
  dm.IBTransaction1().commitRetaining();
  // Columns that differ between two notes by their nature: keys, the number and the stamps.
  const QStringList kept = {"COD_NF_ENTRADA", "COD_NF_ENTRADA_ITENS", "NUM_NF", "ULTATUAL", "DATAHORA"};
  auto rowsOf = [&](const QString& table, qint64 key) {
    QStringList cells;
    for (const db::Row& row :
         dm.IBTransaction1().select("select * from " + table + " where COD_NF_ENTRADA = :K", {{"K", key}}))
      for (std::size_t c = 0; c < row.columns().size(); ++c)
        if (!kept.contains(row.columns()[c].name)) cells << row.columns()[c].name + "=" + row[int(c)].toString();
    return cells;
  };
  EXPECT_EQ(rowsOf("NF_ENTRADA", byWindow), rowsOf("NF_ENTRADA", byStore));
  EXPECT_EQ(rowsOf("NF_ENTRADA_ITENS", byWindow), rowsOf("NF_ENTRADA_ITENS", byStore));
  // The stored total is 37 in the database's three-place text.
  EXPECT_EQ(stored("select VALOR_TOTALNF from NF_ENTRADA where COD_NF_ENTRADA = :K", {{"K", byWindow}}).toString(),
            "37.000");
}

// Two clerks change one note: the second save finds it saved by the other
// since it was read, says what the other stored and keeps this clerk's
// values; over a note deleted elsewhere the save is refused alike.
TEST_F(EntradaNfCadTest, ASaveOverANoteChangedOrDeletedAtAnotherStationIsRefusedAndKeepsTheEdit) {
  auto* w = plainNote();
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join('|').toStdString();
  const qint64 note = stored("select COD_NF_ENTRADA from NF_ENTRADA where NUM_NF = '4711'").toInt64();

  // A second station on the same database, with its own windows and transaction.
  OtherStation b(database.embedded());
  ASSERT_TRUE(TEntradaNFCadFrm::openOnKey(*b.principal, note));
  auto* wb = qobject_cast<TEntradaNFCadFrm*>(b.open("EntradaNotaMnu"));
  ASSERT_TRUE(TEntradaNFCadFrm::openOnKey(*principal, note));
  click(Command::Alterar);
  b.click(Command::Alterar);
  qobject_cast<QLineEdit*>(wb->control("NUM_FORM"))->setText("22");
  // B's save changes the stored ULTATUAL, so A's stamp from its own read is now stale.
  b.click(Command::Save);
  ASSERT_EQ(wb->mainDataset()->state(), DatasetState::Browse) << boxTexts().join('|').toStdString();

  qobject_cast<QLineEdit*>(w->control("NUM_FORM"))->setText("33");
  prompt.boxes.clear();
  // A's save is refused: one box says which station saved and what it stored, A's typed 33 stays,
  // and the stock of 13 shows A's rewrite was rolled back.
  click(Command::Save);
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Edit);
  ASSERT_EQ(prompt.boxes.size(), 1u) << boxTexts().join('|').toStdString();
  EXPECT_TRUE(prompt.boxes.back().text.startsWith("Outra estação gravou esta Nota Fiscal em "));
  EXPECT_TRUE(prompt.boxes.back().text.contains("Fornecedor: DISTRIBUIDORA SUL"));
  EXPECT_EQ(qobject_cast<QLineEdit*>(w->control("NUM_FORM"))->text(), "33") << "the clerk's value stays";
  EXPECT_EQ(stored("select NUM_FORM from NF_ENTRADA where COD_NF_ENTRADA = :K", {{"K", note}}).toString(), "22");
  EXPECT_EQ(stockOf(plain), dec("13"));

  // Cancelling and opening again reads the note with B's stamp.
  click(Command::Cancelar);
  ASSERT_TRUE(TEntradaNFCadFrm::openOnKey(*principal, note));
  click(Command::Alterar);
  // B deletes the note between A's read and A's save; taking back its stock leaves the plain
  // product at 10.
  ASSERT_TRUE(deleteIncomingNote(b.dm.IBTransaction1(), note));
  b.dm.IBTransaction1().commitRetaining();
  prompt.boxes.clear();
  // The save over the deleted note is refused, keeping A's row in Edit, while the stock stays at
  // 10.
  click(Command::Save);
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Edit);
  EXPECT_TRUE(boxTexts().join('|').contains("A Nota Fiscal de Entrada não está mais cadastrada."))
      << boxTexts().join('|').toStdString();
  EXPECT_EQ(w->items().rows().size(), 1u);
  EXPECT_EQ(count("NF_ENTRADA where COD_NF_ENTRADA = " + QString::number(note)), 0);
  EXPECT_EQ(stockOf(plain), dec("10"));
}

}  // namespace
}  // namespace vexo::fiscal::testing
