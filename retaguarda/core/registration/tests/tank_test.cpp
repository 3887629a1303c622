// The tank window: the volume against the capacity, a tank without a fuel,
// and a number list that only shrinks while the window is open.
#include "retaguarda/core/registration/tanque_cad.h"
#include "retaguarda/core/registration/tests/station_fixture.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;
using data::DatasetState;

// Adds nothing to StationTest; it only names the suite that the plain TEST_F cases of the tank
// window belong to.
class TankWindowTest : public StationTest {};

// One row of the capacity check: the texts typed into LITROS and LITROS_ATUAL, whether Save must
// store the row, and the decimals expected back. The stored values are read only when the row is
// accepted, so refused rows leave them empty.
struct CapacityCase {
  const char* name;
  const char* capacity;
  const char* volume;
  bool accepted;
  Decimal storedCapacity, storedVolume;
};

class TankCapacityTest : public StationTest, public ::testing::WithParamInterface<CapacityCase> {};

// Each entry is cleared and then typed key by key, so the entry's own parsing decides the value.
// Both columns are filled before Save so the check sees the pair together.
TEST_P(TankCapacityTest, TheVolumeMayNotExceedTheCapacityInWholeLitres) {
  const auto& c = GetParam();
  addProduct("GC", "GASOLINA COMUM", 1);
  auto* window = open<TTanqueCadFrm>("TanqueMnu");
  click(Command::New);
  // A new tank needs a number from the list before it can be saved.
  pick(window->list("ID_TANQUE"), "1");
  for (auto [column, text] : {std::pair{"LITROS", c.capacity}, std::pair{"LITROS_ATUAL", c.volume}}) {
    window->decimalEntry(column)->clear();
    QTest::keyClicks(window->decimalEntry(column), text);
  }
  click(Command::Save);
  if (c.accepted) {
    EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|");
    EXPECT_EQ(stored("select LITROS from TANQUE").toDecimal(), c.storedCapacity);
    EXPECT_EQ(stored("select LITROS_ATUAL from TANQUE").toDecimal(), c.storedVolume) << "stored as typed";
    // No fuel was picked, so the stored product code is expected to be 0.
    EXPECT_EQ(stored("select COD_PRODUTOS from TANQUE").toInt(), 0) << "no fuel chosen";
  } else {
    // On refusal, the window shows one box, marks both labels and moves focus to the volume. The
    // dataset stays in Insert so the operator can correct the row, and nothing reaches TANQUE.
    EXPECT_EQ(boxTexts(), QStringList{"Volume atual não pode ser maior que Capacidade, verifique o preenchimento dos "
                                      "campos em negrito e tente novamente..."});
    EXPECT_TRUE(marked(window->label("LITROS")));
    EXPECT_TRUE(marked(window->label("LITROS_ATUAL")));
    EXPECT_EQ(window->focusWidget(), window->decimalEntry("LITROS_ATUAL"));
    EXPECT_EQ(window->mainDataset()->state(), DatasetState::Insert);
    EXPECT_EQ(count("TANQUE"), 0);
  }
}

// The cases trace the whole-litre rule. 1000 against 1000 is accepted, and 1001 against 1000 is
// refused. 1000.45 against 1000.4 is over only in the hundredths, so it is accepted and stored as
// typed: Decimal(10004, 1) is 1000.4 and Decimal(100045, 2) is 1000.45.
INSTANTIATE_TEST_SUITE_P(Tanks, TankCapacityTest,
                         ::testing::Values(CapacityCase{"Full", "1000", "1000", true, Decimal(1000, 0),
                                                        Decimal(1000, 0)},
                                           CapacityCase{"OneLitreOver", "1000", "1001", false, {}, {}},
                                           CapacityCase{"OverOnlyInTheDecimals", "1000.4", "1000.45", true,
                                                        Decimal(10004, 1), Decimal(100045, 2)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Tanks 1 and 2 exist. The list holds 1 to 20 until New, and then it drops the numbers in use. A
// number freed by a delete is offered again only after the window is closed and opened again.
TEST_F(TankWindowTest, ANumberTakenWhileTheWindowIsOpenComesBackOnlyWhenItOpensAnew) {
  const qint64 gasoline = addProduct("GC", "GASOLINA COMUM", 1);
  addTank(1, gasoline, Decimal(1000, 0), Decimal(0, 0));
  addTank(2, gasoline, Decimal(1000, 0), Decimal(0, 0));
  auto* window = open("TanqueMnu");
  QComboBox* numbers = window->list("ID_TANQUE");
  EXPECT_EQ(items(numbers), StationTest::numbers(1, 20));
  click(Command::New);
  EXPECT_EQ(items(numbers), StationTest::numbers(3, 20));
  click(Command::Cancelar);

  ASSERT_TRUE(window->mainDataset()->locate("ID_TANQUE", 2));
  prompt.answers = {ui::Answer::Yes};
  click(Command::Del);
  ASSERT_EQ(count("TANQUE"), 1);
  click(Command::New);
  // Deleting tank 2 leaves the open window's list as it was after the first New, still 3 to 20.
  EXPECT_EQ(items(numbers), StationTest::numbers(3, 20)) << "2 stays out while the window is open";
  click(Command::Cancelar);

  // The window is closed through the main window, and pending events are run before it is opened
  // again.
  principal->FecharClick();
  QApplication::processEvents();
  window = open("TanqueMnu");
  click(Command::New);
  EXPECT_EQ(items(window->list("ID_TANQUE")), StationTest::numbers(2, 20));
}

// Two tanks of one fuel: a change to one is a change to that tank only.
TEST_F(TankWindowTest, ATankIsKnownByItsOwnKeyNotByItsFuel) {
  const qint64 gasoline = addProduct("GC", "GASOLINA COMUM", 1);
  addTank(1, gasoline, Decimal(1000, 0), Decimal(0, 0));
  addTank(2, gasoline, Decimal(2000, 0), Decimal(0, 0));
  auto* window = open("TanqueMnu");
  ASSERT_TRUE(window->mainDataset()->locate("ID_TANQUE", 2));
  click(Command::Alterar);
  window->decimalEntry("LITROS")->clear();
  QTest::keyClicks(window->decimalEntry("LITROS"), "3000");
  click(Command::Save);
  // Tank 1 keeps 1000 although it has the same fuel, so the update is keyed on ID_TANQUE and not
  // on COD_PRODUTOS.
  EXPECT_EQ(stored("select LITROS from TANQUE where ID_TANQUE = 1").toDecimal(), Decimal(1000, 0));
  EXPECT_EQ(stored("select LITROS from TANQUE where ID_TANQUE = 2").toDecimal(), Decimal(3000, 0));
  // The product name from the fuel still shows on the saved row.
  EXPECT_EQ(window->mainDataset()->field("NOME").toString(), "GASOLINA COMUM");

  prompt.answers = {ui::Answer::Yes};
  click(Command::Del);
  EXPECT_EQ(stored("select ID_TANQUE from TANQUE").toInt(), 1) << "only the chosen tank is deleted";
}

}  // namespace
}  // namespace vexo::retaguarda::testing

namespace vexo::retaguarda::testing {
namespace {

// A refused save marks the labels. A later good save must clear the marks and give the labels the
// same disabled colour as GroupBox1, so they do not stay bold or red.
TEST_F(TankWindowTest, LabelsMarkedByTheVolumeCheckTakeTheGroupsLookAfterAGoodSave) {
  addProduct("GC", "GASOLINA COMUM", 1);
  auto* window = open<TTanqueCadFrm>("TanqueMnu");
  click(Command::New);
  pick(window->list("ID_TANQUE"), "1");
  for (auto [column, text] : {std::pair{"LITROS", "1000"}, std::pair{"LITROS_ATUAL", "2000"}}) {
    window->decimalEntry(column)->clear();
    QTest::keyClicks(window->decimalEntry(column), text);
  }
  click(Command::Save);
  // 2000 over 1000 is refused first, which marks LITROS_ATUAL.
  ASSERT_TRUE(marked(window->label("LITROS_ATUAL")));
  window->decimalEntry("LITROS_ATUAL")->clear();
  QTest::keyClicks(window->decimalEntry("LITROS_ATUAL"), "500");
  click(Command::Save);
  // 500 fits in 1000, so this save must leave the dataset in Browse. Any box texts are printed to
  // show why it did not.
  ASSERT_EQ(window->mainDataset()->state(), DatasetState::Browse) << boxTexts().join("|").toStdString();
  for (const char* column : {"LITROS_ATUAL", "LITROS"}) {
    QLabel* label = window->label(column);
    EXPECT_FALSE(marked(label)) << column;
    EXPECT_FALSE(label->font().bold()) << column;
    EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText),
              window->GroupBox1()->palette().color(QPalette::Disabled, QPalette::WindowText))
        << column << " looks disabled with its group";
  }
}

}  // namespace
}  // namespace vexo::retaguarda::testing
