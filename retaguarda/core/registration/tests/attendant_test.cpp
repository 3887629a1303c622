// The attendant window, and the window's own work (null updates, the nozzle
// count) committed in the same unit as the change it follows.
#include "retaguarda/core/registration/bico_cad.h"
#include "retaguarda/core/registration/tests/station_fixture.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;
using data::DatasetState;

class AttendantWindowTest : public StationTest {
 protected:
  qint64 addAttendant(const QString& name) {
    exec("insert into FRENTISTA (ID_FRENTISTA, NOME) values (0, :N)", {{"N", name}});
    return stored("select COD_FRENTISTA from FRENTISTA where NOME = :N", {{"N", name}}).toInt64();
  }
};

TEST_F(AttendantWindowTest, ANameWithoutCommissionIsStoredWithCommissionZero) {
  auto* window = open("FrentistaMnu");
  click(Command::New);
  QTest::keyClicks(window->control("NOME"), "ANA");
  click(Command::Save);
  EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|");
  EXPECT_EQ(stored("select COMISSAO from FRENTISTA").toDecimal(), Decimal(0, 0));
  EXPECT_EQ(stored("select ID_FRENTISTA from FRENTISTA").toInt(), 0);
}

TEST_F(AttendantWindowTest, DeletingAnAttendantLeavesItsPumpsWithoutOne) {
  const qint64 ana = addAttendant("ANA");
  const qint64 bia = addAttendant("BIA");
  addPump(1, ana);
  addPump(2, ana);
  addPump(3, bia);
  auto* window = open("FrentistaMnu");
  ASSERT_TRUE(window->mainDataset()->locate("NOME", "ANA"));

  prompt.answers = {ui::Answer::Yes, ui::Answer::No};  // the pumps question, then the data module's
  click(Command::Del);
  ASSERT_EQ(prompt.boxes.size(), 2u);
  EXPECT_EQ(prompt.boxes[0].text,
            "Há 2 Bomba(s) Relacionada(s) ao Frentista - ANA\nTodos os Lançamentos relacionados terão a relação "
            "perdida...\n\nTem certeza que deseja excluir?");
  EXPECT_EQ(stored("select count(*) from BOMBA where COD_FRENTISTA = :K", {{"K", ana}}).toInt(), 2)
      << "no deletion, no null update";

  prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
  click(Command::Del);
  EXPECT_EQ(count("FRENTISTA"), 1);
  EXPECT_EQ(count("BOMBA"), 3) << "the pumps remain";
  EXPECT_EQ(stored("select count(*) from BOMBA where COD_FRENTISTA is null").toInt(), 2);
  EXPECT_EQ(stored("select COD_FRENTISTA from BOMBA where ID_BOMBA = 3").toInt64(), bia);
}

// The commission column holds three places, the entry shows two: a save of
// the name leaves 2,125 as it is; a commission typed is stored as typed.
TEST_F(AttendantWindowTest, ACommissionWithMorePlacesThanShownIsKeptUntilOneIsTyped) {
  exec("insert into FRENTISTA (ID_FRENTISTA, NOME, COMISSAO) values (0, 'ANA', 2.125)");
  auto* window = open("FrentistaMnu");
  click(Command::Alterar);
  QWidget* name = window->control("NOME");
  QTest::keyClick(name, Qt::Key_End);
  QTest::keyClicks(name, " MARIA");
  click(Command::Save);
  EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|");
  EXPECT_EQ(stored("select NOME from FRENTISTA").toString(), "ANA MARIA");
  EXPECT_EQ(stored("select COMISSAO from FRENTISTA").toDecimal(), Decimal(2125, 3));

  click(Command::Alterar);
  QTest::keyClick(window->control("NOME"), Qt::Key_Return);  // on to the commission, its text selected
  QTest::keyClicks(QApplication::focusWidget(), "3.5");
  click(Command::Save);
  EXPECT_EQ(stored("select COMISSAO from FRENTISTA").toDecimal(), Decimal(35, 1)) << boxTexts().join("|");
}

// Another station deletes the row while this one edits it: SALVAR says that
// nothing was stored and keeps what was typed; CANCELAR then shows the rows left.
TEST_F(AttendantWindowTest, SavingARowAnotherStationDeletedMeanwhileSaysItWasNotStored) {
  addAttendant("ANA");
  addAttendant("BIA");
  auto* window = open("FrentistaMnu");
  ASSERT_TRUE(window->mainDataset()->locate("NOME", "ANA"));
  click(Command::Alterar);
  exec("delete from FRENTISTA where NOME = 'ANA'");
  QWidget* name = window->control("NOME");
  QTest::keyClick(name, Qt::Key_End);
  QTest::keyClicks(name, " MARIA");
  QTest::keyClick(name, Qt::Key_Return);  // on to the commission
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Enter in the description saves
  ASSERT_EQ(prompt.boxes.size(), 1u) << "the save must not pass for done";
  EXPECT_EQ(prompt.boxes[0].title, "Atenção :: Erro");
  EXPECT_EQ(prompt.boxes[0].text,
            "O registro foi excluído por outra estação enquanto era alterado: a alteração não foi gravada.\n"
            "Cancele a alteração e confira os registros.");
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Edit);
  EXPECT_EQ(window->mainDataset()->field("NOME").toString(), "ANA MARIA") << "what was typed stays";
  EXPECT_EQ(count("FRENTISTA"), 1);

  click(Command::Cancelar);
  QApplication::processEvents();  // the lists catch up after the rollback
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Browse);
  EXPECT_EQ(window->mainDataset()->fetchAll(), 1);
  EXPECT_EQ(window->mainDataset()->field("NOME").toString(), "BIA");
}

// Another station holds pump 1 while a change whose follow-up work writes
// that pump is saved: the work fails, and with it the change.
struct SameUnitCase {
  const char* name;
  const char* menuItem;
  std::function<void(StationTest&)> change;
  const char* unchanged;  // a count that must not move
  int expected;
};

class SameUnitTest : public AttendantWindowTest, public ::testing::WithParamInterface<SameUnitCase> {};

TEST_P(SameUnitTest, TheFollowUpWorkFailsWithItsChange) {
  const qint64 ana = addAttendant("ANA");
  addPump(1, ana);
  addProduct("GC", "GASOLINA COMUM", 1);
  RegistrationWindow* window = open(GetParam().menuItem);
  ASSERT_TRUE(window);

  auto other = db::Attachment::connect(database.embedded());
  db::Transaction holder(other);
  holder.execute("update BOMBA set OBS = 'em manutenção' where ID_BOMBA = 1");
  GetParam().change(*this);
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.back().title, "Atenção :: Erro") << boxTexts().join("|");
  holder.rollback();

  EXPECT_EQ(stored(GetParam().unchanged).toInt(), GetParam().expected);
  EXPECT_EQ(nozzleCount(1), count("BICO"));
}

INSTANTIATE_TEST_SUITE_P(Changes, SameUnitTest,
                         ::testing::Values(SameUnitCase{"AttendantDeleted", "FrentistaMnu",
                                                        [](StationTest& t) {
                                                          t.prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
                                                          t.click(Command::Del);
                                                        },
                                                        "select count(*) from FRENTISTA", 1},
                                           SameUnitCase{
                                               "NozzleInserted", "BicoMnu",
                                               [](StationTest& t) {
                                                 t.click(Command::New);
                                                 auto* window = t.principal->childWindow("BicoMnu");
                                                 StationTest::pick(
                                                     qobject_cast<RegistrationWindow*>(window)->list("ID_BICO"), "1");
                                                 t.click(Command::Save);
                                               },
                                               "select count(*) from BICO", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexo::retaguarda::testing
