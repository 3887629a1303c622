// The pump and nozzle windows offscreen on a real database.
#include <QCheckBox>

#include "retaguarda/core/registration/bico_cad.h"
#include "retaguarda/core/registration/bomba_cad.h"
#include "retaguarda/core/registration/tests/station_fixture.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;
using data::DatasetState;

class PumpWindowTest : public StationTest {};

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

}  // namespace
}  // namespace vexo::retaguarda::testing
