// Several windows at once and several stations at once: what one window's
// commit or close leaves to the others, and the numbers another station
// stored first.
#include "retaguarda/core/registration/tanque_cad.h"
#include "retaguarda/core/registration/tests/station_fixture.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;
using data::DatasetState;

class WindowsTest : public StationTest {};

TEST_F(WindowsTest, ClosingAWindowAfterACommitLeavesTheOthersGridsFilled) {
  addPump(1);
  addPump(2);
  const qint64 gasoline = addProduct("GC", "GASOLINA COMUM", 1);
  auto* pumps = open("BombaMnu");
  auto* tanks = open<TTanqueCadFrm>("TanqueMnu");
  ASSERT_EQ(pumps->DBGrid1()->model()->rowCount(), 2);
  click(Command::New);
  pick(tanks->list("ID_TANQUE"), "3");
  pick(tanks->list("COD_PRODUTOS"), "GASOLINA COMUM");
  tanks->decimalEntry("LITROS")->clear();
  QTest::keyClicks(tanks->decimalEntry("LITROS"), "15000");
  click(Command::Save);  // nothing else is edited: a full commit
  ASSERT_EQ(stored("select COD_PRODUTOS from TANQUE where ID_TANQUE = 3").toInt64(), gasoline)
      << boxTexts().join("|").toStdString();
  QApplication::processEvents();

  principal->FecharClick();  // closes the tank window, the active one
  QApplication::processEvents();
  ASSERT_FALSE(principal->childWindow("TanqueMnu"));
  EXPECT_TRUE(pumps->mainDataset()->isActive());
  EXPECT_EQ(pumps->DBGrid1()->model()->rowCount(), 2) << "the pump window keeps its rows";
  EXPECT_FALSE(dm.dataset("DstTanque")->isActive()) << "the closing window's own dataset is closed";
}

TEST_F(WindowsTest, AfterAFullCommitTheOtherWindowShowsTheStoredRow) {
  const qint64 pump = addPump(1);
  auto* pumps = open("BombaMnu");
  open("FrentistaMnu");
  // Another station changes the pump the pump window shows.
  exec("update BOMBA set OBS = 'revisada' where COD_BOMBA = :B", {{"B", pump}});
  click(Command::New);
  QTest::keyClicks(open("FrentistaMnu")->textEntry("NOME"), "ANA");
  click(Command::Save);
  QApplication::processEvents();
  EXPECT_EQ(pumps->mainDataset()->field("OBS").toString(), "revisada");
}

// The database refuses a number or reference another station stored after
// the window offered it; the window says so in its own words and keeps the row.
struct DuplicateCase {
  const char* name;
  const char* menuItem;
  std::function<void(StationTest&, RegistrationWindow&)> fill;
  const char* otherStation;  // stores the same value first
  QString text;
  QString focused;
  bool raceTheCheck = false;  // stores it while the window checks (the window's own check finds it otherwise)
};

class DuplicateTest : public StationTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(DuplicateTest, RefusedByTheDatabaseWithTheWindowsMessage) {
  const auto& c = GetParam();
  const qint64 pump = addPump(1);
  addProduct("GC", "GASOLINA COMUM", 1);
  auto* window = open(c.menuItem);
  ASSERT_TRUE(window);
  if (window->masterSelector()) pick(window->masterSelector(), "1");
  click(Command::New);
  c.fill(*this, *window);
  // The other station's insert is not committed yet when the window checks,
  // only when it stores.
  auto other = db::Attachment::connect(database.embedded());
  db::Transaction t(other);
  db::Params params;
  if (QString(c.otherStation).contains(":B")) params.set("B", pump);
  t.execute(c.otherStation, params);
  if (!c.raceTheCheck) t.commit();
  const qint64 rows = window->mainDataset()->fetchedRowCount();
  click(Command::Save);
  if (t.isActive()) t.rollback();
  EXPECT_EQ(boxTexts(), QStringList{c.text});
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Insert) << "the row stays as entered";
  EXPECT_EQ(window->mainDataset()->fetchedRowCount(), rows);
  EXPECT_EQ(window->focusWidget(), window->control(c.focused));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DuplicateTest,
    ::testing::Values(
        DuplicateCase{"Pump", "BombaMnu",
                      [](StationTest&, RegistrationWindow& w) { StationTest::pick(w.list("ID_BOMBA"), "2"); },
                      "insert into BOMBA (ID_BOMBA, QNT_BICO) values (2, 0)",
                      "Número de Bomba já cadastrado!\nEscolha um outro número e tente novamente.", "ID_BOMBA"},
        DuplicateCase{"Tank", "TanqueMnu",
                      [](StationTest&, RegistrationWindow& w) {
                        StationTest::pick(w.list("ID_TANQUE"), "1");
                        StationTest::pick(w.list("COD_PRODUTOS"), "GASOLINA COMUM");
                        w.decimalEntry("LITROS")->clear();
                        QTest::keyClicks(w.decimalEntry("LITROS"), "1000");
                      },
                      "insert into TANQUE (ID_TANQUE, LITROS) values (1, 500)",
                      "Número de Tanque já cadastrado!\nEscolha um outro número e tente novamente.", "ID_TANQUE"},
        DuplicateCase{
            "Nozzle", "BicoMnu", [](StationTest&, RegistrationWindow& w) { StationTest::pick(w.list("ID_BICO"), "1"); },
            "insert into BICO (COD_BOMBA, ID_BICO, COD_TANQUE, COD_FRENTISTA) values (:B, 1, -1, -1)",
            "Número de Bico já cadastrado nesta Bomba!\nEscolha um outro número e tente novamente.", "ID_BICO"},
        DuplicateCase{"FuelReference", "CombustivelMnu",
                      [](StationTest&, RegistrationWindow& w) {
                        QTest::keyClicks(w.textEntry("REFERENCIA"), "ET");
                        QTest::keyClicks(w.textEntry("NOME"), "ETANOL");
                        StationTest::pick(w.list("ID_PRODUTOS"), "2");
                        w.decimalEntry("PRC_VENDA")->clear();
                        QTest::keyClicks(w.decimalEntry("PRC_VENDA"), "3.99");
                      },
                      // Stored between the window's own check and its insert.
                      "insert into PRODUTOS (REFERENCIA, NOME, TIPO_PRODUTO, EST_ATUAL, PRC_VENDA, EST_MIN, "
                      "ENABLE_NUMSERIE, APR_UND) values ('ET', 'ETANOL', 0, 0, 1, 0, 0, 'Un')",
                      "Referência já cadastrada!\nDigite uma outra diferente.", "REFERENCIA", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexo::retaguarda::testing
