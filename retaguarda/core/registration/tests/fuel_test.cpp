// The fuel window: its reference unique over all products, its concentrator
// numbers, its price, and a stock written only when the operator changed it.
#include "retaguarda/core/registration/prod_combustivel_cad.h"
#include "retaguarda/core/registration/tests/station_fixture.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;
using data::DatasetState;

// The fixture opens the fuel window through its menu item and drives its controls by column name.
class FuelWindowTest : public StationTest {
 protected:
  TProdCombustivelCadFrm* window = nullptr;

  void openFuels() {
    window = open<TProdCombustivelCadFrm>("CombustivelMnu");
    ASSERT_TRUE(window);
  }
  // A line edit is cleared first so the keys replace its text instead of appending to it. Any
  // other control, such as the number list, takes the keys as typed.
  void type(const QString& column, const QString& text) {
    QWidget* entry = window->control(column);
    if (auto* edit = qobject_cast<QLineEdit*>(entry)) edit->clear();
    QTest::keyClicks(entry, text);
  }
  // A new fuel with everything but its reference.
  void newFuel(const QString& number) {
    // newFuel fills everything the mandatory check asks for except REFERENCIA. Each test then
    // types the reference it is checking.
    click(Command::New);
    type("NOME", "ETANOL");
    pick(window->list("ID_PRODUTOS"), number);
    type("PRC_VENDA", "4.599");
  }
};

struct ReferenceCase {
  const char* name;
  bool editGasoline;  // else a new fuel
  const char* reference;
  bool accepted;
};

class FuelReferenceTest : public FuelWindowTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(FuelReferenceTest, IsUniqueOverAllProductsItsOwnAllowed) {
  const auto& c = GetParam();
  // GC is a fuel with concentrator number 1. S1 is added with no number, as the shop product whose
  // reference a fuel still may not take.
  addProduct("GC", "GASOLINA COMUM", 1);
  addProduct("S1", "OLEO 2T", db::Value(), 0);
  openFuels();
  if (c.editGasoline) {
    ASSERT_TRUE(window->mainDataset()->locate("REFERENCIA", "GC"));
    click(Command::Alterar);
  } else {
    newFuel("2");
  }
  type("REFERENCIA", c.reference);
  click(Command::Save);
  // An accepted save returns to Browse with no message box and exactly one row holding the
  // reference.
  if (c.accepted) {
    EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|");
    EXPECT_EQ(window->mainDataset()->state(), DatasetState::Browse);
    EXPECT_EQ(stored("select count(*) from PRODUTOS where REFERENCIA = :R", {{"R", c.reference}}).toInt(), 1);
  } else {
    // A refused save shows one box and keeps the row in Insert or Edit. It puts the focus back on
    // REFERENCIA with the typed text selected, ready to be overwritten.
    EXPECT_EQ(boxTexts(), QStringList{"Referência já cadastrada!\nDigite uma outra diferente."});
    EXPECT_NE(window->mainDataset()->state(), DatasetState::Browse) << "the row stays as entered";
    EXPECT_EQ(window->focusWidget(), window->control("REFERENCIA"));
    EXPECT_EQ(window->textEntry("REFERENCIA")->selectedText(), c.reference);
  }
}

// EditKeepingItsOwn passes, so the uniqueness check leaves out the row being edited.
// EditToAShopProductsReference fails, so it still counts every other product, fuel or not.
INSTANTIATE_TEST_SUITE_P(References, FuelReferenceTest,
                         ::testing::Values(ReferenceCase{"NewWithAShopProductsReference", false, "S1", false},
                                           ReferenceCase{"NewWithAFuelsReference", false, "GC", false},
                                           ReferenceCase{"NewWithAFreshReference", false, "ET", true},
                                           ReferenceCase{"EditKeepingItsOwn", true, "GC", true},
                                           ReferenceCase{"EditToAShopProductsReference", true, "S1", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FuelWindowTest, ConcentratorNumbersRunFrom1To64AndAStoredOneAboveStaysEditable) {
  addProduct("GC", "GASOLINA COMUM", 1);
  addProduct("DS", "DIESEL S10", 3);
  addProduct("AD", "ADITIVADA", 100);  // stored before numbers stopped at 64
  openFuels();
  QComboBox* numbers = window->list("ID_PRODUTOS");
  click(Command::New);
  // With 1 and 3 taken, a new fuel is offered "2" and then 4 to 64. Editing DS adds its own 3 back
  // in order.
  EXPECT_EQ(items(numbers), QStringList{"2"} + StationTest::numbers(4, 64));
  click(Command::Cancelar);

  ASSERT_TRUE(window->mainDataset()->locate("REFERENCIA", "DS"));
  click(Command::Alterar);
  EXPECT_EQ(items(numbers), QStringList({"2", "3"}) + StationTest::numbers(4, 64));
  click(Command::Cancelar);

  ASSERT_TRUE(window->mainDataset()->locate("REFERENCIA", "AD"));
  click(Command::Alterar);
  // AD's 100 lies outside 1 to 64, yet it stays the current choice while editing. It is saved
  // unchanged, so an old row can be edited without being renumbered.
  EXPECT_EQ(numbers->currentText(), "100") << "its own number is offered";
  type("NOME", "GASOLINA ADITIVADA");
  click(Command::Save);
  EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|");
  EXPECT_EQ(stored("select ID_PRODUTOS from PRODUTOS where REFERENCIA = 'AD'").toInt(), 100);
}

TEST_F(FuelWindowTest, WhenAll64NumbersAreUsedNoFuelIsAppended) {
  // The 64 fuels are inserted through a second attachment and committed before the window opens,
  // so its dataset and number list already see them.
  auto other = db::Attachment::connect(database.embedded());
  db::Transaction t(other);
  t.executeDdl(
      "execute block as declare n integer = 1; begin while (n <= 64) do begin "
      "insert into PRODUTOS (REFERENCIA, NOME, ID_PRODUTOS, TIPO_PRODUTO, EST_ATUAL, PRC_VENDA, EST_MIN, "
      "ENABLE_NUMSERIE, APR_UND) values ('F' || :n, 'FUEL ' || :n, :n, 1, 0, 1, 0, 0, 'Lt'); n = n + 1; end end");
  t.commit();
  openFuels();
  click(Command::New);
  // With no free number, New leaves the dataset in Browse. It shows one "Informação" box ending in
  // a menu path.
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Browse);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Informação");
  EXPECT_TRUE(prompt.boxes[0].text.endsWith("Programa >Financeiro >Grupo Financeiro"));
}

// A volume takes nine digits before the comma; the keys beyond are dropped.
TEST_F(FuelWindowTest, AVolumeTakesAtMostNineDigitsBeforeTheComma) {
  addProduct("GC", "GASOLINA COMUM", 1);
  openFuels();
  click(Command::Alterar);
  window->decimalEntry("EST_ATUAL")->setFocus();
  window->decimalEntry("EST_ATUAL")->selectAll();
  // Only nine digits are taken before the comma, so "012" is dropped. The entry holds 123456789,5,
  // which is Decimal(1234567895, 1), and the same value is stored.
  QTest::keyClicks(window->decimalEntry("EST_ATUAL"), "123456789012,5");
  EXPECT_EQ(window->decimalEntry("EST_ATUAL")->value(), Decimal(1234567895, 1));
  click(Command::Save);
  EXPECT_EQ(stored("select EST_ATUAL from PRODUTOS where REFERENCIA = 'GC'").toDecimal(), Decimal(1234567895, 1));
}

TEST_F(FuelWindowTest, APriceOf0IsRefusedAVolumeOf0Accepted) {
  openFuels();
  newFuel("5");
  type("REFERENCIA", "ET");
  // A price of 0 counts as missing for the mandatory check and marks only PRC_VENDA. A stock of 0,
  // the default, marks nothing.
  type("PRC_VENDA", "0");
  click(Command::Save);
  EXPECT_EQ(boxTexts(), QStringList{mandatoryMessage()});
  EXPECT_TRUE(marked(window->label("PRC_VENDA")));
  EXPECT_FALSE(marked(window->label("EST_ATUAL")));

  type("PRC_VENDA", "4.599");
  click(Command::Save);
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Browse) << boxTexts().join("|");
  EXPECT_EQ(stored("select EST_ATUAL from PRODUTOS where REFERENCIA = 'ET'").toDecimal(), Decimal(0, 0));
  EXPECT_EQ(stored("select PRC_VENDA from PRODUTOS where REFERENCIA = 'ET'").toDecimal(), Decimal(4599, 3));
  // APR_UND, TIPO_PRODUTO, EST_MIN and ENABLE_NUMSERIE are joined as text, so one comparison
  // checks all four values the window fills in for a new fuel.
  EXPECT_EQ(stored("select APR_UND || TIPO_PRODUTO || EST_MIN || ENABLE_NUMSERIE from PRODUTOS where "
                   "REFERENCIA = 'ET'")
                .toString(),
            "Lt10.0000");
}

// The forecourt monitor lowers the fuel's stock and the tanks' volumes with
// every fueling; the windows write them only when the operator changed them.
struct MovedCase {
  const char* name;
  const char* menuItem;
  const char* table;
  const char* column;
  // other is an entry on the same window, not the monitored column, so changing it saves the row
  // without touching the moved value.
  const char* other;  // another entry the operator changes
};

class MovedByTheMonitorTest : public StationTest, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(MovedByTheMonitorTest, IsWrittenOnlyWhenTheOperatorChangedIt) {
  const auto& c = GetParam();
  const qint64 gasoline = addProduct("GC", "GASOLINA COMUM", 1);
  addTank(1, gasoline, Decimal(20000, 0), Decimal(1000, 0));
  auto* edit = open(c.menuItem);
  ASSERT_TRUE(edit);
  const QString column = c.column;
  const QString read = QString("select ") + c.column + " from " + c.table + " where COD_PRODUTOS = :P";

  click(Command::Alterar);
  // The update runs while the window holds the row in Edit, so the window's copy of the column is
  // now 40 too high.
  exec(QString("update ") + c.table + " set " + c.column + " = " + c.column + " - 40 where COD_PRODUTOS = :P",
       {{"P", gasoline}});  // a fueling meanwhile
  auto* entry = edit->decimalEntry(c.other);
  entry->clear();
  QTest::keyClicks(entry, "9999");
  // Only the other entry was typed in, so the save must leave the column alone. The stored value
  // stays at the monitor's 960 and is not the stale 1000.
  click(Command::Save);
  EXPECT_EQ(edit->mainDataset()->state(), DatasetState::Browse) << boxTexts().join("|");
  EXPECT_EQ(stored(read, {{"P", gasoline}}).toDecimal(), Decimal(960, 0)) << "the monitor's value stays";

  click(Command::Alterar);
  entry = edit->decimalEntry(column);
  entry->clear();
  // This time the operator types the column itself, so the save writes 500 over the monitor's
  // value.
  QTest::keyClicks(entry, "500");
  click(Command::Save);
  EXPECT_EQ(stored(read, {{"P", gasoline}}).toDecimal(), Decimal(500, 0)) << "the operator's value is written";
}

INSTANTIATE_TEST_SUITE_P(Windows, MovedByTheMonitorTest,
                         ::testing::Values(MovedCase{"FuelStock", "CombustivelMnu", "PRODUTOS", "EST_ATUAL",
                                                     "PRC_VENDA"},
                                           MovedCase{"TankVolume", "TanqueMnu", "TANQUE", "LITROS_ATUAL", "LITROS"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexo::retaguarda::testing
