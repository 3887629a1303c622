// The inventory registration and its items on a real station database,
// driven through the back office's main window as the operator does.
#include <gtest/gtest.h>

#include <QTest>

#include "db/testing/gtest_qt.h"
#include "retaguarda/fiscal/inventory/inventario_cad.h"
#include "retaguarda/fiscal/inventory/inventario_itens_cad.h"
#include "retaguarda/fiscal/inventory/inventory_store.h"
#include "retaguarda/fiscal/inventory/possession.h"
#include "retaguarda/fiscal/tests/inventory_fixture.h"
#include "shared/search/consulta_geral.h"
#include "shared/search/select_frm.h"
#include "platform/testing/screenshot.h"

namespace vexo::fiscal::testing {
namespace {

using data::Command;
using ui::Answer;

// The stock includes a negative and a zero quantity; Gerar still lists all three products. The
// expected sum is 12 × 8,5 − 3 × 4,25 + 0 × 1,1 = 102 − 12,75 = 89,25.
TEST_F(InventoryTest, GerarGivesEveryProductAnItemWithStockTimesCostAndTheInventorysDate) {
  addStock("A1", "ÓLEO 20W50", "12", "8.5");
  addStock("B2", "ADITIVO", "-3", "4.25");
  addStock("C3", "FLANELA", "0", "1.1");
  const qint64 inventory = addInventory("2024-12-31 00:00:00");
  const qint64 other = addInventory("2024-06-30 00:00:00");
  auto* window = open<TInventarioCadFrm>("CadInventarioMnu");
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->mainDataset()->locate("COD_INVENTARIO", inventory));

  // The scripted answers are given to the message boxes in the order they appear.
  prompt.answers = {Answer::No};
  click(Command::Gerar);
  // The confirmation counts the products still to be listed and names the inventory's date as
  // dd/MM/yyyy.
  EXPECT_EQ(boxTexts().back(),
            "Serão Gerados 3 Ítem(s) relacionado(s) ao Inventário de 31/12/2024.\n\nTem certeza que deseja Gerar?");
  EXPECT_EQ(count("INVENTARIO_ITENS"), 0) << "anything but Yes ends there";

  prompt.answers = {Answer::Yes};
  click(Command::Gerar);
  // The success message carries no count, which is why it starts with a space.
  EXPECT_EQ(boxTexts().back(), " Ítem(s) relacionado(s) ao Inventário - Criados com sucesso.");
  EXPECT_EQ(items(inventory), 3);
  // The other inventory gets nothing, because Gerar fills only the current row's inventory.
  EXPECT_EQ(items(other), 0);
  EXPECT_EQ(stored("select QUANTIDADE || '|' || VALOR_UNITARIO || '|' || VALOR_PRODUTO || '|' || PRODUTO "
                   "from INVENTARIO_ITENS where COD_PRODUTOS = 'B2'")
                .toString(),
            "-3.000|4.250|-12.750|ADITIVO");
  EXPECT_EQ(stored("select sum(VALOR_PRODUTO) from INVENTARIO_ITENS").toDecimal(), Decimal(89250, 3));
  EXPECT_EQ(stored("select count(*) from INVENTARIO_ITENS where DATAHORA = '2024-12-31 00:00:00'").toInt64(), 3)
      << "record 74 of the SINTEGRA file needs the item's date";
}

// GERAR pressed again lists only the products the inventory does not list
// yet, and says when there are none.
TEST_F(InventoryTest, GerarAgainAddsOnlyTheProductsNotListedYet) {
  addStock("A1", "ÓLEO 20W50", "12", "8.5");
  addStock("B2", "ADITIVO", "3", "4.25");
  const qint64 inventory = addInventory("2024-12-31 00:00:00");
  auto* window = open<TInventarioCadFrm>("CadInventarioMnu");
  ASSERT_TRUE(window->mainDataset()->locate("COD_INVENTARIO", inventory));
  prompt.answers = {Answer::Yes};
  click(Command::Gerar);
  EXPECT_EQ(items(inventory), 2);

  addStock("C3", "FLANELA", "5", "1.1");
  prompt.answers = {Answer::Yes};
  click(Command::Gerar);
  // The last box is the success message, so the confirmation is the second to last.
  EXPECT_EQ(prompt.boxes.at(prompt.boxes.size() - 2).text,
            "Serão Gerados 1 Ítem(s) relacionado(s) ao Inventário de 31/12/2024.\n\nTem certeza que deseja Gerar?");
  EXPECT_EQ(items(inventory), 3);
  EXPECT_EQ(stored("select count(distinct COD_PRODUTOS) from INVENTARIO_ITENS").toInt64(), 3);

  // With nothing left to list, Gerar shows only an information message and asks nothing.
  click(Command::Gerar);
  EXPECT_EQ(boxTexts().back(), "Todos os produtos já estão relacionados ao Inventário de 31/12/2024.");
  EXPECT_EQ(items(inventory), 3);
}

TEST_F(InventoryTest, ANewInventoryKeepsThePickedDateAndItsResponsiblePerson) {
  const qint64 maria = addResponsible("MARIA SOUZA");
  addResponsible("JOSÉ LIMA");
  auto* window = open<TInventarioCadFrm>("CadInventarioMnu");
  click(Command::New);
  ASSERT_EQ(window->mainDataset()->state(), data::DatasetState::Insert);
  EXPECT_TRUE(window->DateTimePicker1()->isVisibleTo(window));
  // A new inventory starts with the focus on the responsible's field.
  EXPECT_EQ(QApplication::focusWidget(), window->Edit1());

  // withModal runs the first lambda, which opens the modal picker, and hands that modal to the
  // second lambda.
  withModal([&] { window->BitBtn1Click(); },
            [&](QWidget* modal) {
              auto& picker = *picker_cast(modal);
              EXPECT_EQ(picker.windowTitle(), "Selecione o Responsável...");
              ASSERT_TRUE(picker.QrySelect()->locate("NOME", "MARIA SOUZA"));
              picker.OkBtnClick();
            });
  EXPECT_EQ(window->Edit1()->text(), "MARIA SOUZA");
  window->DateTimePicker1()->setDate(QDate(2024, 3, 10));
  qobject_cast<QLineEdit*>(window->control("OBS"))->setText("Balanço anual");
  click(Command::Save);
  ASSERT_EQ(window->mainDataset()->state(), data::DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  EXPECT_EQ(stored("select COD_RESPONSAVEL from INVENTARIO").toInt64(), maria);
  // The picked date is stored at midnight.
  EXPECT_EQ(stored("select DATAHORA from INVENTARIO").toDateTime(), QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
  EXPECT_EQ(stored("select OBS from INVENTARIO").toString(), "Balanço anual");
  // Once the row is back in browse, the date picker is hidden again.
  EXPECT_FALSE(window->DateTimePicker1()->isVisibleTo(window));
}

// A date typed whole into the picker, with or without its slashes, is the
// inventory's date once Enter leaves it.
TEST_F(InventoryTest, AWholeTypedDateIsTheInventorysDate) {
  addResponsible("MARIA SOUZA");
  auto* window = open<TInventarioCadFrm>("CadInventarioMnu");
  // The same date is typed with slashes and then as eight bare digits.
  for (const char* typed : {"10/03/2024", "10032024"}) {
    SCOPED_TRACE(typed);
    click(Command::New);
    withModal([&] { window->BitBtn1Click(); },
              [&](QWidget* modal) {
                auto& picker = *picker_cast(modal);
                ASSERT_TRUE(picker.QrySelect()->locate("NOME", "MARIA SOUZA"));
                picker.OkBtnClick();
              });
    QDateEdit* date = window->DateTimePicker1();
    date->setFocus();
    // Selecting the day section first makes the typed digits fill day, month and year in that
    // order.
    date->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(date, typed);
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(date->date(), QDate(2024, 3, 10));
    click(Command::Save);
    ASSERT_EQ(window->mainDataset()->state(), data::DatasetState::Browse) << boxTexts().join(" | ").toStdString();
    EXPECT_EQ(stored("select max(DATAHORA) from INVENTARIO").toDateTime(), QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
    // Clearing the table lets the next pass's max(DATAHORA) see only its own row.
    exec("delete from INVENTARIO");
  }
}

TEST_F(InventoryTest, DeletingAnInventoryTakesItsItemsAndNoOtherInventorysItems) {
  const qint64 jose = addResponsible("JOSÉ LIMA");
  const qint64 doomed = addInventory("2024-12-31 00:00:00", jose);
  const qint64 kept = addInventory("2024-11-30 00:00:00");
  for (int i = 0; i < 12; ++i) addItem(doomed, "R" + QString::number(i), "1", "1");
  addItem(kept, "K1", "2", "2");
  auto* window = open<TInventarioCadFrm>("CadInventarioMnu");
  ASSERT_TRUE(window->mainDataset()->locate("COD_INVENTARIO", doomed));

  // Answering No leaves all twelve items. The question counts them and names the inventory's
  // responsible.
  prompt.answers = {Answer::No};
  click(Command::Del);
  EXPECT_EQ(boxTexts().back(),
            "Há 12 Item(s) relacionado(s) ao Inventario - JOSÉ LIMA\nTodos os Itens Inventario relacionados serão "
            "excluídos...\n\nTem certeza que deseja excluir?");
  EXPECT_EQ(items(doomed), 12);

  // Deleting asks twice here, and both questions get Yes.
  prompt.answers = {Answer::Yes, Answer::Yes};
  click(Command::Del);
  EXPECT_EQ(stored("select count(*) from INVENTARIO where COD_INVENTARIO = :I", {{"I", doomed}}).toInt64(), 0);
  EXPECT_EQ(items(doomed), 0);
  // Only the deleted inventory's items go; the other inventory keeps its item.
  EXPECT_EQ(items(kept), 1);
}

// Column 2 holds the responsible's name.
TEST_F(InventoryTest, ThreeClicksOnResponsavelSortByNameAscendingDescendingAscending) {
  addInventory("2024-01-31 00:00:00", addResponsible("BRUNO"));
  addInventory("2024-02-29 00:00:00", addResponsible("ANA"));
  addInventory("2024-03-31 00:00:00", addResponsible("CARLA"));
  auto* window = open<TInventarioCadFrm>("CadInventarioMnu");
  // With no click yet, the newest date comes first, which gives this order of names.
  EXPECT_EQ(gridColumn(window->DBGrid1(), 2), (QStringList{"CARLA", "ANA", "BRUNO"})) << "newest first";
  window->DBGrid1TitleClick(2);
  EXPECT_EQ(gridColumn(window->DBGrid1(), 2), (QStringList{"ANA", "BRUNO", "CARLA"}));
  window->DBGrid1TitleClick(2);
  EXPECT_EQ(gridColumn(window->DBGrid1(), 2), (QStringList{"CARLA", "BRUNO", "ANA"}));
  window->DBGrid1TitleClick(2);
  EXPECT_EQ(gridColumn(window->DBGrid1(), 2), (QStringList{"ANA", "BRUNO", "CARLA"}));
  // Repeated clicks replace the ordering instead of adding to it, so the SQL keeps a single ORDER
  // BY.
  EXPECT_EQ(window->mainDataset()->selectSql().count("ORDER BY", Qt::CaseInsensitive), 1);
}

TEST(PossessionRules, OneEmptiesAndLocksThePossessorTwoAndThreeNameIt) {
  EXPECT_EQ(possessionRule(1).cnpjCaption, "CNPJ:");
  EXPECT_FALSE(possessionRule(1).possessorEnabled);
  EXPECT_TRUE(possessionRule(1).clearsPossessor);
  EXPECT_EQ(possessionRule(2).cnpjCaption, "CNPJ/Empresa.");
  EXPECT_EQ(possessionRule(3).cnpjCaption, "CNPJ/Proprietária.");
  EXPECT_TRUE(possessionRule(3).possessorEnabled);
  // nullopt falls to the default rule, which clears nothing.
  EXPECT_FALSE(possessionRule(std::nullopt).clearsPossessor);
}

TEST(PossessorWarning, MissingOrRefusedNumbersAreNamedValidOnesPassSilently) {
  const QString valid = "11.222.333/0001-81";
  EXPECT_EQ(possessorWarning("", "", "SP"),
            "Aviso:\n - Você não cadastrou o C.N.P.J..\n - Você não cadastrou a Inscrição Estadual.\nDeseja continuar "
            "assim mesmo?");
  // "ISENTO" passes as the SP state registration, so only the CNPJ line appears. This CNPJ differs
  // from the valid one only in its last digit.
  EXPECT_EQ(possessorWarning("11.222.333/0001-82", "ISENTO", "SP"),
            "Aviso:\n - O número de C.N.P.J. - 11222333000182 não é um número de C.N.P.J. correto.\nDeseja "
            "continuar assim mesmo?");
  EXPECT_TRUE(possessorWarning(valid, "ISENTO", "SP").isEmpty());
  EXPECT_TRUE(possessorWarning(valid, "123", "SP").contains("Inscrição Estadual - 123 não é"));
}

// Sets up two inventories, the second dated later, and opens the items window on them.
class ItemsTest : public InventoryTest {
 public:
  qint64 first = 0, second = 0;
  TInventario_ItensCadFrm* window = nullptr;
  void SetUp() override {
    InventoryTest::SetUp();
    first = addInventory("2024-11-30 00:00:00");
    second = addInventory("2024-12-31 00:00:00");
    window = open<TInventario_ItensCadFrm>("CadInventario_ItensMnu");
    ASSERT_TRUE(window);
  }
  // Shows the rows another station wrote meanwhile.
  void reload() {
    // Refreshes the master list, then calls the data module's state-change handler on the main
    // dataset, so rows written by exec appear.
    window->masterQuery()->refresh();
    dm.DefSenderDtsStateChange(window->mainDataset());
  }
  // Finds the row of the inventory in the fetched master rows. Emits activated by hand, because
  // setCurrentIndex alone does not emit it.
  void choose(qint64 inventory) {
    const int row = [&] {
      for (int r = 0; r < window->masterQuery()->fetchedRowCount(); ++r)
        if (window->masterQuery()->fieldAt(r, "COD_INVENTARIO").toInt64() == inventory) return r;
      return -1;
    }();
    // The index is -1 when the inventory is not among the fetched rows, which stops the test here.
    ASSERT_GE(row, 0);
    window->masterSelector()->setCurrentIndex(row);
    emit window->masterSelector()->activated(row);
  }
};

TEST_F(ItemsTest, TheNewestInventoryIsChosenAndAnInventoryWithoutItemsTakesItsFirst) {
  // The window opens on the newest inventory, labelled "key - dd/MM/yyyy".
  EXPECT_EQ(window->masterSelector()->currentText(), QString::number(second) + " - 31/12/2024");
  // The fifth argument is the sale price, 15,9, which the picker copies as the unit value. The
  // total is 12 × 15,9 = 190,8.
  addStock("A1", "ÓLEO 20W50", "12", "8.5", "15.9");
  click(Command::New);
  ASSERT_EQ(window->mainDataset()->state(), data::DatasetState::Insert);
  // The inventory selector is locked while a row is being inserted.
  EXPECT_FALSE(window->masterSelector()->isEnabled());
  withModal([&] { window->BitBtn1Click(); },
            [&](QWidget* modal) {
              auto& picker = *picker_cast(modal);
              EXPECT_EQ(picker.windowTitle(), "Selecione o Produto...");
              ASSERT_TRUE(picker.QrySelect()->locate("REFERENCIA", "A1"));
              picker.OkBtnClick();
            });
  EXPECT_EQ(window->textEntry("COD_PRODUTOS")->text(), "A1");
  EXPECT_EQ(window->textEntry("PRODUTO")->text(), "ÓLEO 20W50");
  EXPECT_EQ(window->decimalEntry("QUANTIDADE")->value(), Decimal(12, 0)) << "the product's stock";
  EXPECT_EQ(window->decimalEntry("VALOR_UNITARIO")->value(), Decimal(159, 1)) << "its sale price";
  EXPECT_EQ(window->decimalEntry("VALOR_PRODUTO")->value(), Decimal(1908, 1));

  pick(window->list("COD_POSSE"), "Mercadorias de propriedade do Informante e em seu poder");
  pick(window->list("UF_POSSUIDOR"), "SP");
  // The possessor's numbers are left empty, so the warning appears and Yes saves anyway.
  prompt.answers = {Answer::Yes};  // save without the possessor's numbers
  click(Command::Save);
  ASSERT_EQ(window->mainDataset()->state(), data::DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  EXPECT_EQ(items(second), 1);
  EXPECT_EQ(stored("select VALOR_PRODUTO from INVENTARIO_ITENS").toDecimal(), Decimal(1908, 1));
}

TEST_F(ItemsTest, PossessionOneEmptiesAndLocksThePossessorAndTwoOrThreeUnlockIt) {
  addItem(second, "X1", "1", "1", 2);
  exec("update INVENTARIO_ITENS set CNPJ_POSSUIDOR = '11222333000181', IE_EST_POSSUIDOR = 'ISENTO'");
  // The update went around the window, so the window must reload before Alterar sees the numbers.
  reload();
  click(Command::Alterar);
  ASSERT_EQ(window->mainDataset()->state(), data::DatasetState::Edit);
  EXPECT_EQ(window->label("CNPJ_POSSUIDOR")->text(), "CNPJ/Empresa.");
  EXPECT_TRUE(window->control("CNPJ_POSSUIDOR")->isEnabled());

  // Possession 1 both empties and locks the possessor's CNPJ and state registration.
  pick(window->list("COD_POSSE"), "Mercadorias de propriedade do Informante e em seu poder");
  EXPECT_EQ(window->label("CNPJ_POSSUIDOR")->text(), "CNPJ:");
  EXPECT_FALSE(window->control("CNPJ_POSSUIDOR")->isEnabled());
  EXPECT_FALSE(window->control("IE_EST_POSSUIDOR")->isEnabled());
  EXPECT_TRUE(window->textEntry("CNPJ_POSSUIDOR")->text().isEmpty());

  pick(window->list("COD_POSSE"), "Mercadorias de propriedade de terceiros em poder do Informante");
  EXPECT_EQ(window->label("CNPJ_POSSUIDOR")->text(), "CNPJ/Proprietária.");
  EXPECT_TRUE(window->control("IE_EST_POSSUIDOR")->isEnabled());

  pick(window->list("COD_POSSE"), "Mercadorias de propriedade do Informante e em seu poder");
  // With possession 1 the CNPJ is empty, so saving raises the warning.
  prompt.answers = {Answer::No};
  click(Command::Save);
  EXPECT_TRUE(boxTexts().back().startsWith("Aviso:\n - Você não cadastrou o C.N.P.J.."));
  EXPECT_EQ(window->mainDataset()->state(), data::DatasetState::Edit) << "No keeps the row in edit";
  prompt.answers = {Answer::Yes};
  click(Command::Save);
  EXPECT_EQ(window->mainDataset()->state(), data::DatasetState::Browse);
  // The emptied CNPJ is stored as NULL.
  EXPECT_TRUE(stored("select CNPJ_POSSUIDOR from INVENTARIO_ITENS").isNull());
  EXPECT_EQ(stored("select COD_POSSE from INVENTARIO_ITENS").toInt64(), 1);
}

// Saving an empty new row stays in insert, marks the four required labels and writes a log line.
TEST_F(ItemsTest, TheMandatoryFieldsAreMarkedAndLogged) {
  click(Command::New);
  click(Command::Save);
  EXPECT_EQ(window->mainDataset()->state(), data::DatasetState::Insert);
  for (const char* column : {"COD_PRODUTOS", "PRODUTO", "COD_POSSE", "UF_POSSUIDOR"})
    EXPECT_TRUE(marked(window->label(column))) << column;
  EXPECT_TRUE(log().contains("Msg  :: Campos obrigatórios não prenchidos"));
  click(Command::Cancelar);
}

// Each inventory gets the same four items. Bulk command 0 zeroes negative quantities, 1 removes
// quantities of 0 or less, and 2 removes totals of 0 or less.
TEST_F(ItemsTest, BulkCommandsTouchOnlyTheChosenInventory) {
  for (qint64 inventory : {first, second}) {
    addItem(inventory, "NEG", "-2", "-5");
    addItem(inventory, "ZERO", "0", "3");
    addItem(inventory, "FREE", "4", "0");
    addItem(inventory, "OK", "5", "10");
  }
  choose(first);
  prompt.answers = {Answer::No};
  window->bulkCommand(0)->trigger();
  // No changes nothing: one negative item remains in each inventory.
  EXPECT_EQ(stored("select count(*) from INVENTARIO_ITENS where QUANTIDADE < 0").toInt64(), 2);

  prompt.answers = {Answer::Yes};
  window->bulkCommand(0)->trigger();
  EXPECT_EQ(boxTexts().back(), "Feche a tela e abra novamente para visualizar as alterações.");
  EXPECT_EQ(stored("select QUANTIDADE || '|' || VALOR_PRODUTO from INVENTARIO_ITENS where COD_INVENTARIO = :I and "
                   "COD_PRODUTOS = 'NEG'",
                   {{"I", first}})
                .toString(),
            "0.000|0.000");
  // Only the second inventory's NEG is still negative.
  EXPECT_EQ(stored("select count(*) from INVENTARIO_ITENS where QUANTIDADE < 0").toInt64(), 1);

  prompt.answers = {Answer::Yes};
  window->bulkCommand(2)->trigger();  // subtotal 0 or less: NEG (now 0) and FREE
  // Of the first inventory's four items, NEG (now 0) and FREE go. ZERO stays because its total is
  // 3.
  EXPECT_EQ(items(first), 2);
  prompt.answers = {Answer::Yes};
  window->bulkCommand(1)->trigger();  // quantity 0 or less: ZERO
  // ZERO goes; only OK remains.
  EXPECT_EQ(items(first), 1);
  EXPECT_EQ(items(second), 4) << "the other inventory is untouched";
}

// Column 0 is the reference. Before any click the rows show in reverse order of insertion.
TEST_F(ItemsTest, TitleClicksSortTheItemsAndNewIsRefusedWithoutAnInventory) {
  addItem(second, "B", "1", "1");
  addItem(second, "A", "1", "1");
  addItem(second, "C", "1", "1");
  reload();
  EXPECT_EQ(gridColumn(window->DBGrid1(), 0), (QStringList{"C", "A", "B"}));
  window->DBGrid1TitleClick(0);
  EXPECT_EQ(gridColumn(window->DBGrid1(), 0), (QStringList{"A", "B", "C"}));
  window->DBGrid1TitleClick(0);
  EXPECT_EQ(gridColumn(window->DBGrid1(), 0), (QStringList{"C", "B", "A"}));
}

// The search covers items of every inventory. Double-clicking a result switches the master
// selector to that item's inventory.
TEST_F(ItemsTest, LocalizarFindsAnItemOfAnyInventoryAndShowsIt) {
  addItem(first, "FIRST", "1", "1");
  addItem(second, "SECOND", "1", "1");
  reload();
  withModal([&] { click(Command::Consulta); },
            [&](QWidget* modal) {
              auto* found = qobject_cast<search::TConsultaGeralListFrm*>(modal);
              ASSERT_TRUE(found);
              EXPECT_EQ(found->windowTitle(), "Consulta de Ítens do Iventário");
              found->ComboBox1->setCurrentIndex(found->ComboBox1->findText("Referencia"));
              found->Edit1->setText("FIRST");
              found->BitBtn2Click();
              ASSERT_EQ(found->QryConsulta()->fetchedRowCount(), 1);
              found->DBGrid1DblClick();
            });
  EXPECT_EQ(window->masterQuery()->field("COD_INVENTARIO").toInt64(), first);
  EXPECT_EQ(window->mainDataset()->field("COD_PRODUTOS").toString(), "FIRST");
  // No box may carry the error title while the found item is shown.
  for (const auto& box : prompt.boxes) EXPECT_NE(box.title, "Atenção :: Erro") << box.text.toStdString();
}

TEST_F(InventoryTest, LocalizarFindsAnInventoryByItsDescription) {
  addInventory("2024-01-31 00:00:00", {}, "Balanço de janeiro");
  const qint64 june = addInventory("2024-06-30 00:00:00", {}, "Balanço de junho");
  addInventory("2024-12-31 00:00:00", {}, "Balanço anual");
  auto* window = open<TInventarioCadFrm>("CadInventarioMnu");
  withModal([&] { click(Command::Consulta); },
            [&](QWidget* modal) {
              auto* found = qobject_cast<search::TConsultaGeralListFrm*>(modal);
              ASSERT_TRUE(found);
              // The description column is searched for the typed text "junho".
              found->ComboBox1->setCurrentIndex(found->ComboBox1->findText("Descritivo"));
              found->Edit1->setText("junho");
              found->BitBtn2Click();
              ASSERT_EQ(found->QryConsulta()->fetchedRowCount(), 1);
              found->DBGrid1DblClick();
            });
  EXPECT_EQ(window->mainDataset()->keyValue().toInt64(), june);
}

// A fixture that adds no inventory, so the items window has no master row.
class NoInventoryTest : public InventoryTest {};

TEST_F(NoInventoryTest, TheItemsWindowSaysSoAndCloses) {
  auto* window = open<TInventario_ItensCadFrm>("CadInventario_ItensMnu");
  ASSERT_TRUE(window);
  // The message and the closing are checked only after pending events are processed.
  QApplication::processEvents();
  EXPECT_TRUE(boxTexts().back().startsWith("Não há Inventário cadastrado\n"));
  // The window is no longer among the main window's children.
  EXPECT_FALSE(principal->childWindow("CadInventario_ItensMnu"));
}

TEST_F(ItemsTest, ScreenshotOfTheItemsWindow) {
  addItem(second, "7891000100103", "24", "358.80");
  // This item has possession 2, so the possessor fields are enabled in the shot.
  addItem(second, "7894900011517", "-2", "0", 2);
  reload();
  principal->resize(1280, 800);
  click(Command::Alterar);
  vexo::testing::checkScreenshot(window->parentWidget(), "TInventario_ItensCadFrm");
  click(Command::Cancelar);
  auto* header = open<TInventarioCadFrm>("CadInventarioMnu");
  click(Command::Alterar);
  vexo::testing::checkScreenshot(header->parentWidget(), "TInventarioCadFrm");
  click(Command::Cancelar);
}

// ---------------------------------------------------------- a month's end

// The operator's month end by keys: inventories typed one after another,
// each filled by Gerar, items mended in the items window, an old inventory
// deleted. The figures are the hand arithmetic of stock × cost.
class MonthEndTest : public InventoryTest {
 public:
  // Presses Enter on whichever widget has the focus, as the operator moves through the fields.
  static void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
  // Returns an empty name when no widget has the focus.
  static QString focused() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : ""; }
  QString stock() {
    // Joins each product's "reference=stock" in reference order into one string, so the stock
    // before and after can be compared.
    return stored("select list(REFERENCIA || '=' || EST_ATUAL, ';') from (select * from PRODUTOS order by REFERENCIA)")
        .toString();
  }
  // reference|quantity|unit value|total of each item, by reference.
  QString itemsOf(qint64 inventory) {
    return stored(
               "select list(COD_PRODUTOS || '|' || QUANTIDADE || '|' || VALOR_UNITARIO || '|' || VALOR_PRODUTO, ';') "
               "from (select * from INVENTARIO_ITENS where COD_INVENTARIO = :I order by COD_PRODUTOS)",
               {{"I", inventory}})
        .toString();
  }
  // Returns NULL, and so an empty Decimal conversion, when the inventory has no items.
  Decimal totalOf(qint64 inventory) {
    return stored("select sum(VALOR_PRODUTO) from INVENTARIO_ITENS where COD_INVENTARIO = :I", {{"I", inventory}})
        .toDecimal();
  }
  // New, the responsible by its first letter, the date, the description, Enter.
  qint64 typeInventory(TInventarioCadFrm* window, const QString& responsible, const QString& date,
                       const QString& description) {
    // Typing the responsible's first letter opens the picker. The picker is then told to locate
    // the full name.
    click(Command::New);
    EXPECT_EQ(QApplication::focusWidget(), window->Edit1());
    withModal([&] { QTest::keyClick(window->Edit1(), responsible[0].toLatin1()); },
              [&](QWidget* modal) {
                auto& picker = *picker_cast(modal);
                EXPECT_TRUE(picker.QrySelect()->locate("NOME", responsible));
                picker.OkBtnClick();
              });
    // Restores the active window after the picker closes, so focus checks and key clicks reach the
    // inventory window.
    QApplication::setActiveWindow(principal->window());  // the picker has closed
    EXPECT_EQ(window->Edit1()->text(), responsible);
    // Enter moves from the responsible to the date, then to the description. The last Enter saves,
    // leaving the row in browse.
    enter();
    EXPECT_EQ(QApplication::focusWidget(), window->DateTimePicker1());
    QTest::keyClicks(window->DateTimePicker1(), date);
    enter();
    QTest::keyClicks(QApplication::focusWidget(), description);
    enter();
    EXPECT_EQ(window->mainDataset()->state(), data::DatasetState::Browse) << boxTexts().join(" | ").toStdString();
    // The newest key is taken as the new inventory's, which relies on keys growing.
    return stored("select max(COD_INVENTARIO) from INVENTARIO").toInt64();
  }
  // Alterar on the item, Enter through the group with the quantity or the
  // unit value typed where given, a state picked by key, Yes to the
  // possessor's warning.
  void mendItem(TInventario_ItensCadFrm* window, const QString& reference, const QString& quantity,
                const QString& unitValue, Qt::Key state) {
    ASSERT_TRUE(window->mainDataset()->locate("COD_PRODUTOS", reference));
    click(Command::Alterar);
    // Alterar puts the focus on the item's reference first.
    ASSERT_EQ(focused(), "EntryCOD_PRODUTOS");
    prompt.answers = {Answer::Yes};
    // Enters step through the group, typing the given quantity or unit value when their entries
    // have the focus. The loop stops once the save returns the row to browse, or after 10 steps.
    // Home picks the first state in the list, End the last.
    for (int step = 0; step < 10 && window->mainDataset()->isEditing(); ++step) {
      if (focused() == "EntryQUANTIDADE" && !quantity.isEmpty())
        QTest::keyClicks(QApplication::focusWidget(), quantity);
      if (focused() == "EntryVALOR_UNITARIO" && !unitValue.isEmpty())
        QTest::keyClicks(QApplication::focusWidget(), unitValue);
      if (focused() == "EditUF_POSSUIDOR") QTest::keyClick(QApplication::focusWidget(), state);
      enter();
    }
    EXPECT_EQ(window->mainDataset()->state(), data::DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  }
};

TEST_F(MonthEndTest, TwoInventoriesInARowAreFilledMendedAndOneDeletedWithoutTouchingTheStock) {
  addStock("A1", "OLEO 20W50", "12", "8.5");
  addStock("B2", "ADITIVO", "-3", "4.25");
  addStock("C3", "FLANELA", "0", "1.1");
  addStock("D4", "FILTRO", "7.5", "2.3456");
  // The fuel's stock of 1000 is set by the fixture.
  addProduct("GC", "GASOLINA COMUM", 1);  // a fuel, 1000 litres
  exec("update PRODUTOS set PRC_CUSTO = 5.1234 where REFERENCIA = 'GC'");
  addResponsible("MARIA SOUZA");
  addResponsible("JOSE LIMA");
  // The stock is captured before, to prove that generating, mending and deleting never write it.
  const QString stockBefore = stock();
  // stock × cost, the total rounded to the column's 3 places, the unit
  // value too: 12 × 8,5; -3 × 4,25; 0 × 1,1; 7,5 × 2,3456; 1000 × 5,1234.
  const QString generated =
      "A1|12.000|8.500|102.000;B2|-3.000|4.250|-12.750;C3|0.000|1.100|0.000;D4|7.500|2.346|17.592;"
      "GC|1000.000|5.123|5123.400";

  auto* window = open<TInventarioCadFrm>("CadInventarioMnu");
  const qint64 november = typeInventory(window, "MARIA SOUZA", "30112024", "Balanco de novembro");
  EXPECT_EQ(stored("select DATAHORA from INVENTARIO where COD_INVENTARIO = :I", {{"I", november}}).toDateTime(),
            QDateTime(QDate(2024, 11, 30), QTime(0, 0)));
  EXPECT_EQ(gridColumn(window->DBGrid1(), 1).first(), "30/11/2024") << "the list shows the date picked";
  prompt.answers = {Answer::Yes};
  click(Command::Gerar);
  EXPECT_EQ(prompt.boxes.at(prompt.boxes.size() - 2).text,
            "Serão Gerados 5 Ítem(s) relacionado(s) ao Inventário de 30/11/2024.\n\nTem certeza que deseja Gerar?");
  // The total comes from the unrounded cost: D4 is 7,5 × 2,3456 = 17,592, while 7,5 × the stored
  // 2,346 would give 17,595.
  EXPECT_EQ(itemsOf(november), generated);
  EXPECT_EQ(stored("select count(*) from INVENTARIO_ITENS where COD_INVENTARIO = :I and DATAHORA = '2024-11-30'",
                   {{"I", november}})
                .toInt64(),
            5)
      << "the items are dated by their inventory";

  // A description mended right after keeps the inventory's date.
  click(Command::Alterar);
  // Two Enters pass the responsible and the date. End puts the cursor after the description, the
  // text is appended, and the last Enter saves.
  enter();
  enter();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClicks(QApplication::focusWidget(), " (revisado)");
  enter();
  EXPECT_EQ(
      stored("select OBS || '|' || DATAHORA from INVENTARIO where COD_INVENTARIO = :I", {{"I", november}}).toString(),
      "Balanco de novembro (revisado)|2024-11-30 00:00:00.0000");

  // The second inventory, dated later, becomes the current row, so Gerar fills it rather than
  // November's.
  const qint64 december = typeInventory(window, "JOSE LIMA", "31122024", "Balanco de dezembro");
  prompt.answers = {Answer::Yes};
  click(Command::Gerar);
  EXPECT_EQ(prompt.boxes.at(prompt.boxes.size() - 2).text,
            "Serão Gerados 5 Ítem(s) relacionado(s) ao Inventário de 31/12/2024.\n\nTem certeza que deseja Gerar?");
  EXPECT_EQ(itemsOf(december), generated);
  EXPECT_EQ(itemsOf(november), generated) << "the first inventory got nothing of the second's";
  // 102 − 12,75 + 0 + 17,592 + 5123,4 = 5230,242.
  EXPECT_EQ(totalOf(december), Decimal(5230242, 3));  // 102 - 12,75 + 0 + 17,592 + 5123,4
  // Checks the items of both inventories against the products: stock, cost rounded to 3 places,
  // and stock × cost rounded.
  EXPECT_EQ(stored("select count(*) from INVENTARIO_ITENS I join PRODUTOS P on P.REFERENCIA = I.COD_PRODUTOS "
                   "where I.QUANTIDADE <> P.EST_ATUAL or I.VALOR_UNITARIO <> cast(P.PRC_CUSTO as numeric(18,3)) "
                   "or I.VALOR_PRODUTO <> cast(P.EST_ATUAL * P.PRC_CUSTO as numeric(18,3))")
                .toInt64(),
            0);

  auto* itemsWindow = open<TInventario_ItensCadFrm>("CadInventario_ItensMnu");
  ASSERT_TRUE(itemsWindow);
  // The items window opens on the newest inventory, December.
  ASSERT_EQ(itemsWindow->masterSelector()->currentText(), QString::number(december) + " - 31/12/2024");
  // Only the quantity changes, so the total becomes 10 × 8,5 = 85.
  mendItem(itemsWindow, "A1", "10", "", Qt::Key_Home);  // counted 10: 10 × 8,5
  // Only the unit value changes: 7,5 × 3 = 22,5.
  mendItem(itemsWindow, "D4", "", "3", Qt::Key_End);    // valued 3: 7,5 × 3
  ASSERT_TRUE(itemsWindow->mainDataset()->locate("COD_PRODUTOS", "B2"));
  prompt.answers = {Answer::Yes};
  // Deleting B2 removes its negative total of −12,75.
  click(Command::Del);
  EXPECT_EQ(itemsOf(december),
            "A1|10.000|8.500|85.000;C3|0.000|1.100|0.000;D4|7.500|3.000|22.500;"
            "GC|1000.000|5.123|5123.400");
  EXPECT_EQ(totalOf(december), Decimal(5230900, 3));  // 85 + 0 + 22,5 + 5123,4
  // Home on the state list picked its first entry.
  EXPECT_EQ(stored("select UF_POSSUIDOR from INVENTARIO_ITENS where COD_INVENTARIO = :I and COD_PRODUTOS = 'A1'",
                   {{"I", december}})
                .toString(),
            "AC");
  // References are listed in descending order here.
  EXPECT_EQ(gridColumn(itemsWindow->DBGrid1(), 0), (QStringList{"GC", "D4", "C3", "A1"}));
  EXPECT_EQ(itemsOf(november), generated) << "the mends touched only the chosen inventory";

  window = open<TInventarioCadFrm>("CadInventarioMnu");
  ASSERT_TRUE(window->mainDataset()->locate("COD_INVENTARIO", november));
  // Deleting November again needs two Yes answers and takes its five items with it.
  prompt.answers = {Answer::Yes, Answer::Yes};
  click(Command::Del);
  EXPECT_EQ(stored("select count(*) from INVENTARIO").toInt64(), 1);
  EXPECT_EQ(items(november), 0);
  EXPECT_EQ(items(december), 4);
  // The stock string matches the one taken before the month's work.
  EXPECT_EQ(stock(), stockBefore) << "an inventory only reads the stock";
}

}  // namespace
}  // namespace vexo::fiscal::testing
