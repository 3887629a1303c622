// The pump and nozzle windows offscreen on a real database.
#include <QCheckBox>

#include "retaguarda/core/registration/bico_cad.h"
#include "retaguarda/core/registration/bomba_cad.h"
#include "retaguarda/core/registration/tests/station_fixture.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;
using data::DatasetState;

// Drives the pump and nozzle registration windows offscreen against a fresh station database, with
// rows seeded through StationTest helpers as another station would write them. Each test opens a
// window from its menu item, then acts as the operator does through click on side buttons and pick
// in lists. It checks what the lists offer, the dataset state, the boxes the recording prompt
// collected, and the rows read back with stored. The nozzle tests first pick a pump in the master
// selector, so the nozzle dataset and its lists follow that pump.
class PumpWindowTest : public StationTest {};

// Pumps 1, 2 and 4 exist, so a new pump is offered 3 and then 5 to 20. An edited pump 2 is offered
// its own number as well, and browsing shows the whole range 1 to 20 again.
TEST_F(PumpWindowTest, OffersTheFreeNumbersForANewAndAnEditedPump) {
  for (int n : {1, 2, 4}) addPump(n);
  auto* window = open<TBombaCadFrm>("BombaMnu");
  ASSERT_TRUE(window);
  QComboBox* list = window->list("ID_BOMBA");

  click(Command::New);
  ASSERT_EQ(window->mainDataset()->state(), DatasetState::Insert);
  EXPECT_EQ(items(list), QStringList{"3"} + numbers(5, 20));
  click(Command::Cancelar);

  window->mainDataset()->locate("ID_BOMBA", 2);
  click(Command::Alterar);
  ASSERT_EQ(window->mainDataset()->state(), DatasetState::Edit);
  EXPECT_EQ(items(list), QStringList({"2", "3"}) + numbers(5, 20));
  EXPECT_EQ(list->currentText(), "2") << "the list shows the pump's own number";
  click(Command::Cancelar);
  EXPECT_EQ(items(list), numbers(1, 20)) << "refilled while browsing";
}

// The box starts checked for a new pump, so the one click unchecks it and 0 must be stored;
// QNT_BICO starts at 0 while the pump has no nozzles.
TEST_F(PumpWindowTest, ANewPumpIsStoredWithItsDefaultsAndTheCheckBox) {
  auto* window = open<TBombaCadFrm>("BombaMnu");
  click(Command::New);
  EXPECT_TRUE(window->checkBox("AUTO_AUTORIZA")->isChecked());
  pick(window->list("ID_BOMBA"), "7");
  window->checkBox("AUTO_AUTORIZA")->click();
  click(Command::Save);
  EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|");
  EXPECT_EQ(stored("select QNT_BICO from BOMBA where ID_BOMBA = 7").toInt(), 0);
  EXPECT_EQ(stored("select AUTO_AUTORIZA from BOMBA where ID_BOMBA = 7").toInt(), 0);
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Browse);
}

// ------------------------------------------------------------ nozzle window

class NozzleWindowTest : public StationTest {
 protected:
  // pick fails the test if the pump number is not offered, but the window is still returned.
  TBicoCadFrm* openNozzles(int pumpNumber) {
    auto* window = open<TBicoCadFrm>("BicoMnu");
    if (window) pick(window->masterSelector(), QString::number(pumpNumber));
    return window;
  }
  // Gasoline, diesel and ethanol; tank 1 holds the gasoline.
  void addThreeFuelsAndAGasolineTank() {
    const qint64 gasoline = addProduct("GC", "GASOLINA COMUM", 1);
    addProduct("DS", "DIESEL S10", 2);
    addProduct("ETA", "ETANOL", 3);
    addTank(1, gasoline, Decimal(10000, 0), Decimal(0, 0));
  }
};

// A fifth fuel exists and is free on the pump, so the refusal can only come from the four nozzle
// numbers already being taken.
TEST_F(NozzleWindowTest, AFifthNozzleIsRefusedForWantOfANumber) {
  const qint64 pump = addPump(1);
  for (int n = 1; n <= 4; ++n)
    addNozzle(pump, n, addProduct("F" + QString::number(n), "FUEL " + QString::number(n), n));
  addProduct("F5", "FUEL 5", 5);
  auto* window = openNozzles(1);
  click(Command::New);
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Browse) << "nothing appended";
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Informação");
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("Não há mais Produtos cadastrados\n")) << prompt.boxes[0].text;
  EXPECT_EQ(window->mainDataset()->fetchedRowCount(), 4);
}

// Which fuels the product list offers: never a shop product nor the
// placeholder row, never a fuel on another nozzle of the same pump.
struct OfferCase {
  // Becomes the test name's suffix through the instantiation's lambda.
  const char* name;
  int pump;
  bool editFirstNozzle;  // else a new nozzle
  // The exact list, in order, after New or Alterar.
  QStringList offered;
};

class NozzleOfferTest : public NozzleWindowTest, public ::testing::WithParamInterface<OfferCase> {};

// Pump 1 has gasoline and diesel, pump 2 has diesel, and the shop product has a null number. For
// example, NewOnPump1 leaves only ETANOL, while editing pump 1's first nozzle (gasoline) also
// keeps GASOLINA COMUM.
TEST_P(NozzleOfferTest, OffersTheFuelsFreeOnThePump) {
  const qint64 pump1 = addPump(1);
  const qint64 pump2 = addPump(2);
  const qint64 gasoline = addProduct("GC", "GASOLINA COMUM", 1);
  const qint64 diesel = addProduct("DS", "DIESEL S10", 2);
  addProduct("ETA", "ETANOL", 3);
  addProduct("OL", "OLEO 2T", db::Value(), 0);  // a shop product
  addNozzle(pump1, 1, gasoline);
  addNozzle(pump1, 2, diesel);
  addNozzle(pump2, 1, diesel);
  auto* window = openNozzles(GetParam().pump);
  QComboBox* products = window->list("COD_PRODUTOS");
  EXPECT_EQ(items(products), QStringList({"DIESEL S10", "ETANOL", "GASOLINA COMUM"})) << "browsing: every fuel";
  click(GetParam().editFirstNozzle ? Command::Alterar : Command::New);
  EXPECT_EQ(items(products), GetParam().offered);
  if (GetParam().editFirstNozzle) {
    // When pump 1's gasoline nozzle is edited, the list's first entry is ETANOL, so a save that
    // took the current list entry would swap the fuel.
    const db::Value before = window->mainDataset()->field("COD_PRODUTOS");
    click(Command::Save);
    EXPECT_EQ(window->mainDataset()->field("COD_PRODUTOS"), before) << "saving untouched keeps its fuel";
  } else {
    EXPECT_EQ(products->currentText(), GetParam().offered.front()) << "the first fuel until another is picked";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pumps, NozzleOfferTest,
    ::testing::Values(OfferCase{"NewOnPump1", 1, false, {"ETANOL"}},
                      OfferCase{"NewOnPump2", 2, false, {"ETANOL", "GASOLINA COMUM"}},
                      OfferCase{"EditingGasolineOnPump1", 1, true, {"ETANOL", "GASOLINA COMUM"}},
                      OfferCase{"EditingDieselOnPump2", 2, true, {"DIESEL S10", "ETANOL", "GASOLINA COMUM"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A shop product can only get onto a nozzle by direct insertion; the edit must keep it even though
// the list does not offer it, and only OBS changes.
TEST_F(NozzleWindowTest, AnEditedNozzleKeepsAProductNoLongerOffered) {
  const qint64 pump = addPump(1);
  addProduct("GC", "GASOLINA COMUM", 1);
  addNozzle(pump, 1, addProduct("OL", "OLEO 2T", db::Value(), 0));  // stored long ago
  auto* window = openNozzles(1);
  click(Command::Alterar);
  EXPECT_FALSE(items(window->list("COD_PRODUTOS")).contains("OLEO 2T"));
  QTest::keyClicks(window->control("OBS"), "bico antigo");
  click(Command::Save);
  EXPECT_EQ(stored("select P.REFERENCIA from BICO B join PRODUTOS P on P.COD_PRODUTOS = B.COD_PRODUTOS").toString(),
            "OL");
  EXPECT_EQ(stored("select OBS from BICO").toString(), "bico antigo");
}

// QNT_BICO is the pump's number of nozzles after every change, whatever
// removed the nozzles.
TEST_F(NozzleWindowTest, ThePumpsNozzleCountFollowsEveryChange) {
  addPump(1);
  addPump(2);
  addThreeFuelsAndAGasolineTank();
  auto* window = openNozzles(1);

  struct Step {
    const char* what;
    std::function<void()> act;
    // The QNT_BICO expected on each pump after act.
    qint64 pump1, pump2;
  };
  // Takes the first free nozzle number and whatever fuel the list offers first.
  auto addOne = [&] {
    click(Command::New);
    pick(window->list("ID_BICO"), window->list("ID_BICO")->itemText(0));
    click(Command::Save);
  };
  const Step steps[] = {
      {"insert", addOne, 1, 0},
      {"second insert", addOne, 2, 0},
      {"cancelled insert",
       [&] {
         click(Command::New);
         click(Command::Cancelar);
       },
       2, 0},
      {"delete",
       [&] {
         // Answers the delete confirmation, which removes the current nozzle of pump 1.
         prompt.answers = {ui::Answer::Yes};
         click(Command::Del);
       },
       1, 0},
      {"insert on pump 2 with the tank",
       [&] {
         // The nozzle on pump 2 is tied to tank 1 so that deleting the tank later takes this
         // nozzle with it.
         pick(window->masterSelector(), "2");
         click(Command::New);
         pick(window->list("ID_BICO"), "3");
         pick(window->list("COD_PRODUTOS"), "GASOLINA COMUM");
         pick(window->list("COD_TANQUE"), "1 - GASOLINA COMUM");
         click(Command::Save);
       },
       1, 1},
      {"the tank deleted with its nozzle",
       [&] {
         auto* tanks = open("TanqueMnu");
         ASSERT_TRUE(tanks);
         // The tank window shows tank 1, the only one; both confirmations are answered Yes.
         prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
         click(Command::Del);
       },
       1, 0},
      {"the fuel deleted with its nozzle",
       [&] {
         auto* fuels = open("CombustivelMnu");
         ASSERT_TRUE(fuels);
         // The remaining nozzle's fuel depends on what addOne picked, so it is read back and
         // located by reference before deleting.
         const QString left = stored(
                                  "select P.REFERENCIA from BICO B join PRODUTOS P on P.COD_PRODUTOS = "
                                  "B.COD_PRODUTOS")
                                  .toString();
         ASSERT_TRUE(fuels->mainDataset()->locate("REFERENCIA", left));
         prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
         click(Command::Del);
       },
       0, 0},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(nozzleCount(1), step.pump1) << step.what << ": " << boxTexts().join("|").toStdString();
    EXPECT_EQ(nozzleCount(2), step.pump2) << step.what;
    // Checks every pump, not just the two above, so QNT_BICO must equal its real BICO rows.
    EXPECT_EQ(stored("select count(*) from BOMBA where QNT_BICO <> (select count(*) from BICO where "
                     "BICO.COD_BOMBA = BOMBA.COD_BOMBA)")
                  .toInt(),
              0)
        << step.what;
  }
}

// A nozzle draws from a tank of its own fuel; with no tank chosen only
// while no tank holds the fuel.
TEST_F(NozzleWindowTest, ANozzlesTankHoldsItsFuel) {
  addPump(1);
  addThreeFuelsAndAGasolineTank();
  auto* window = openNozzles(1);
  struct Case {
    const char* fuel;
    const char* tank;  // nullptr: none chosen
    // Four cases: diesel from a gasoline tank and gasoline with no tank are refused, while
    // gasoline from its own tank and ethanol, which no tank holds, are stored.
    QString refusal;   // empty: stored
  } const cases[] = {
      {"DIESEL S10", "1 - GASOLINA COMUM",
       "O Tanque Nº 1 guarda GASOLINA COMUM: um bico de DIESEL S10 não pode tirar combustível dele.\nEscolha um "
       "Tanque do mesmo produto."},
      {"GASOLINA COMUM", nullptr,
       "Escolha o Tanque de onde o bico tira o combustível: há Tanque cadastrado com GASOLINA COMUM."},
      {"GASOLINA COMUM", "1 - GASOLINA COMUM", {}},
      {"ETANOL", nullptr, {}},  // no tank holds it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fuel) + (c.tank ? " / tank" : " / none"));
    // Cleared so each case sees only its own boxes.
    prompt.boxes.clear();
    click(Command::New);
    // After a stored case that number is gone, so the first free one is taken again.
    pick(window->list("ID_BICO"), window->list("ID_BICO")->itemText(0));
    pick(window->list("COD_PRODUTOS"), c.fuel);
    if (c.tank) pick(window->list("COD_TANQUE"), c.tank);
    const qint64 before = count("BICO");
    click(Command::Save);
    if (c.refusal.isEmpty()) {
      EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|").toStdString();
      EXPECT_EQ(count("BICO"), before + 1);
    } else {
      EXPECT_EQ(boxTexts(), QStringList{c.refusal});
      EXPECT_EQ(count("BICO"), before);
      // The refusal marks the tank label red and bold.
      EXPECT_TRUE(marked(window->label("COD_TANQUE")));
      // Leaves the insert so the next case starts from browsing.
      click(Command::Cancelar);
    }
  }
}

TEST_F(NozzleWindowTest, WithoutPumpsTheWindowSaysSoAndCloses) {
  open("BicoMnu");
  // The box and the close are checked only after pending events have run.
  QApplication::processEvents();
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Informação");
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("Não há Bombas cadastradas\n"));
  EXPECT_FALSE(principal->childWindow("BicoMnu"));
}

TEST_F(NozzleWindowTest, ThePumpLabelOpensThePumpWindowOnTheChosenPump) {
  addPump(1);
  addPump(2);
  auto* window = openNozzles(2);
  // Clicking the master label must open the pump window with its dataset, DstBomba, on pump 2, the
  // pump chosen here.
  QTest::mouseClick(window->masterLabel(), Qt::LeftButton);
  QApplication::processEvents();
  QWidget* pumps = principal->childWindow("BombaMnu");
  ASSERT_TRUE(pumps) << "the link clicked the pump menu item";
  EXPECT_EQ(dm.dataset("DstBomba")->field("ID_BOMBA").toInt(), 2);
}

}  // namespace
}  // namespace vexo::retaguarda::testing
