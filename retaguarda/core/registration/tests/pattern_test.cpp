// The registration window pattern: free numbers, numeric entries, the
// mandatory check with its marks, focus and log lines, the child question,
// the keys and the focus colour, closing while editing.
#include <QCheckBox>
#include <QTimer>

#include "retaguarda/core/registration/tanque_cad.h"
#include "retaguarda/core/registration/tests/station_fixture.h"
#include "shared/app/focus_colour.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;
using data::DatasetState;

// ------------------------------------------------------------- free numbers

struct FreeNumbersCase {
  // highest is the top of the range 1 to highest. used lists the numbers of all rows, and own is
  // the number of the row being edited, if any. offered is the expected list, as text.
  const char* name;
  int highest;
  QList<qint64> used;
  std::optional<qint64> own;
  QStringList offered;
};

class FreeNumbersTest : public ::testing::TestWithParam<FreeNumbersCase> {};

// removeUsed drops every used number except own, which stays even when another row also has it. An
// own number above highest is appended at the end. For example, highest 64, used {1, 100} and own
// 100 give 2 to 64 and then "100".
TEST_P(FreeNumbersTest, OffersWhatNoOtherRowUses) {
  const auto& c = GetParam();
  FreeNumbers list(c.highest);
  list.removeUsed(c.used, c.own);
  EXPECT_EQ(list.texts(), c.offered);
}

// Both ends are included, so range(5, 20) has sixteen entries.
QStringList range(int from, int to) {
  QStringList out;
  for (int n = from; n <= to; ++n) out << QString::number(n);
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FreeNumbersTest,
    ::testing::Values(FreeNumbersCase{"NewPump", 20, {1, 2, 4}, std::nullopt, QStringList{"3"} + range(5, 20)},
                      FreeNumbersCase{"EditedPump2", 20, {1, 4}, 2, QStringList{"2", "3"} + range(5, 20)},
                      FreeNumbersCase{"FullNozzleSet", 4, {1, 2, 3, 4}, std::nullopt, {}},
                      FreeNumbersCase{
                          "FuelAbove64KeepsItsNumber", 64, {1, 100}, 100, range(2, 64) + QStringList{"100"}},
                      FreeNumbersCase{"OwnNumberSharedByAnotherRow", 4, {2, 3}, 2, {"1", "2", "4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------ tank volume rounding

struct VolumeCase {
  const char* name;
  Decimal capacity, volume;
  bool fits;
};

class VolumeFitsTest : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeFitsTest, ComparesWholeLitresRoundedHalfToEven) {
  EXPECT_EQ(volumeFits(GetParam().volume, GetParam().capacity), GetParam().fits);
}

INSTANTIATE_TEST_SUITE_P(Tanks, VolumeFitsTest,
                         ::testing::Values(VolumeCase{"Equal", Decimal(1000, 0), Decimal(1000, 0), true},
                                           VolumeCase{"OneAbove", Decimal(1000, 0), Decimal(1001, 0), false},
                                           VolumeCase{"BothRoundTo1000", Decimal(10004, 1), Decimal(100045, 2), true},
                                           VolumeCase{"HalfGoesToEvenBelow", Decimal(1000, 0), Decimal(10005, 1), true},
                                           VolumeCase{"HalfGoesToEvenAbove", Decimal(10014, 1), Decimal(10015, 1),
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ numeric entry

TEST(DecimalEditTest, TypedPointBecomesTheDecimalCommaAndTheRangeHolds) {
  // The first argument is the number of decimals and the second is the display format. A typed "."
  // becomes the decimal comma and letters are refused. 150 is kept at the range's top of 100.
  widgets::DecimalEdit entry(2, ",0.00 %");
  entry.setRange(Decimal(0, 0), Decimal(100, 0));
  entry.clear();
  QTest::keyClicks(&entry, "12.5x");
  EXPECT_EQ(entry.text(), "12,5") << "\".\" became \",\" and a letter was refused";
  EXPECT_EQ(entry.value(), Decimal(1250, 2));
  entry.clear();
  QTest::keyClicks(&entry, "150");
  EXPECT_EQ(entry.value(), Decimal(100, 0)) << "kept within 0 to 100";
  widgets::DecimalEdit price(3, "R$ ,0.000");
  price.setValue(Decimal(1234567, 3));
  // The thousands point and "R$" prefix come from the format, and the text shows them when the
  // entry has no focus.
  EXPECT_EQ(price.text(), "R$ 1.234,567") << "the display format while it has no focus";
}

// ------------------------------------------------------- windows on a base

class PatternTest : public StationTest {};

// The mandatory check of each window: which labels a new row left empty
// marks, where the focus rests (the last missing field in the window's
// order), and what the audit log gets.
struct MandatoryCase {
  // marked lists the columns whose labels the failed check marks. focus is the column whose
  // control ends up with the focus. msgLine is false only for the fuel window.
  const char* name;
  const char* menuItem;
  QStringList marked;
  const char* focus;
  bool msgLine;  // the "Msg" line follows the "Erro" line
};

class MandatoryTest : public StationTest, public ::testing::WithParamInterface<MandatoryCase> {};

TEST_P(MandatoryTest, MarksTheMissingFieldsFocusesTheLastAndLogs) {
  const auto& c = GetParam();
  addPump(1);
  addProduct("GC", "GASOLINA COMUM", 1);
  RegistrationWindow* window = open(c.menuItem);
  ASSERT_TRUE(window);
  click(Command::New);
  ASSERT_EQ(window->mainDataset()->state(), DatasetState::Insert);
  // Any box raised by opening the window or by New is cleared, so only the save's box is checked.
  prompt.boxes.clear();
  click(Command::Save);

  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Insert) << "nothing is stored";
  ASSERT_EQ(boxTexts(), QStringList{mandatoryMessage()});
  EXPECT_EQ(prompt.boxes[0].title, "Atenção");
  // Every field with a label is checked both ways: it must be marked exactly when it is listed in
  // marked.
  for (const Field& field : window->description().fields)
    if (QLabel* label = window->label(field.column)) {
      EXPECT_EQ(marked(label), c.marked.contains(field.column)) << field.column.toStdString();
    }
  EXPECT_EQ(window->focusWidget(), window->control(c.focus));

  // The "Erro" line names the main window's title, not the child's caption.
  const QString erro = "Erro :: Preenchimento Incompleto de campos obrigatórios na Tela: " + principal->windowTitle();
  EXPECT_TRUE(log().contains(erro)) << log().toStdString();
  EXPECT_EQ(log().contains("Msg  :: Campos obrigatórios não prenchidos"), c.msgLine);

  click(Command::Cancelar);
  // Cancelling restores every label the check marked.
  for (const QString& column : c.marked) EXPECT_FALSE(marked(window->label(column))) << "restored while browsing";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, MandatoryTest,
    ::testing::Values(
        MandatoryCase{"Pump", "BombaMnu", {"ID_BOMBA"}, "ID_BOMBA", true},
        MandatoryCase{"Nozzle", "BicoMnu", {"ID_BICO"}, "ID_BICO", true},
        MandatoryCase{"Attendant", "FrentistaMnu", {"NOME"}, "NOME", true},
        MandatoryCase{
            "Fuel", "CombustivelMnu", {"ID_PRODUTOS", "PRC_VENDA", "NOME", "REFERENCIA"}, "REFERENCIA", false},
        MandatoryCase{"Tank", "TanqueMnu", {"LITROS", "ID_TANQUE"}, "ID_TANQUE", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The check can be re-run through CamposPreenchidos. Once it passes, the earlier marks are gone
// without a cancel.
TEST_F(PatternTest, ALaterCheckThatPassesRestoresEveryLabel) {
  RegistrationWindow* window = open("FrentistaMnu");
  click(Command::New);
  click(Command::Save);
  ASSERT_TRUE(marked(window->label("NOME")));
  QTest::keyClicks(window->control("NOME"), "ANA");
  EXPECT_TRUE(window->CamposPreenchidos());
  EXPECT_FALSE(marked(window->label("NOME")));
}

// The question before deleting a row that others point to.
struct QuestionCase {
  const char* name;
  const char* menuItem;
  const char* question;
};

class ChildQuestionTest : public StationTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(ChildQuestionTest, NamesTheRowsAndWhatBecomesOfThem) {
  // Each base row gets exactly one child. The pump has one nozzle on fuel GC and tank 3, and the
  // only attendant is set on every pump, so each window's first row points to one dependant.
  const qint64 pump = addPump(1);
  const qint64 fuel = addProduct("GC", "GASOLINA COMUM", 1);
  addNozzle(pump, 1, fuel, addTank(3, fuel, Decimal(1000, 0), Decimal(0, 0)));
  exec("insert into FRENTISTA (ID_FRENTISTA, NOME) values (0, 'ANA')");
  exec("update BOMBA set COD_FRENTISTA = (select COD_FRENTISTA from FRENTISTA)");
  open(GetParam().menuItem);
  // Answering No stops the delete after the question, so only the question's title, icon and text
  // are checked.
  prompt.answers = {ui::Answer::No};
  click(Command::Del);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Atenção");
  EXPECT_EQ(prompt.boxes[0].icon, ui::Icon::Question);
  EXPECT_EQ(prompt.boxes[0].text, GetParam().question);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ChildQuestionTest,
    ::testing::Values(
        QuestionCase{"Pump", "BombaMnu",
                     "Há 1 Bico(s) relacionado(s) a Bomba Nº 1.\nTodos os Bicos relacionados serão excluídos...\n"
                     "Tem certeza que deseja excluir?"},
        QuestionCase{"Fuel", "CombustivelMnu",
                     "Há 1 Bicos relacionado(s) ao Produto - GASOLINA COMUM\nTodos os Bicos relacionados serão "
                     "excluídos...\n\nTem certeza que deseja excluir?"},
        QuestionCase{"Tank", "TanqueMnu",
                     "Há 1 Bico(s) relacionado(s) a este Tanque - 3\nTodos os Bicos relacionados serão "
                     "excluídos...\nTem certeza que deseja excluir?"},
        QuestionCase{"Attendant", "FrentistaMnu",
                     "Há 1 Bomba(s) Relacionada(s) ao Frentista - ANA\nTodos os Lançamentos relacionados terão a "
                     "relação perdida...\n\nTem certeza que deseja excluir?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatternTest, AnsweringNoToTheChildQuestionChangesNothingAndAsksNothingElse) {
  const qint64 pump = addPump(1);
  const qint64 fuel = addProduct("GC", "GASOLINA COMUM", 1);
  addNozzle(pump, 1, fuel);
  addNozzle(pump, 2, addProduct("DS", "DIESEL S10", 2));
  open("BombaMnu");
  prompt.answers = {ui::Answer::No};
  click(Command::Del);
  ASSERT_EQ(prompt.boxes.size(), 1u) << boxTexts().join("|");
  // With two nozzles the count in the question reads 2. After No, neither the pump nor its nozzles
  // are deleted.
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("Há 2 Bico(s)"));
  EXPECT_EQ(count("BOMBA"), 1);
  EXPECT_EQ(count("BICO"), 2);

  prompt.boxes.clear();
  // Two Yes answers are queued because the child question is followed by the data module's own
  // confirmation.
  prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
  click(Command::Del);
  EXPECT_EQ(prompt.boxes.size(), 2u) << "the child question, then the data module's confirmation";
  EXPECT_EQ(count("BOMBA"), 0);
  EXPECT_EQ(count("BICO"), 0) << "the nozzles went with their pump";
}

TEST_F(PatternTest, ARowWithoutChildrenAsksOnlyTheDataModulesConfirmation) {
  addPump(1);
  open("BombaMnu");
  prompt.answers = {ui::Answer::Yes};
  // A pump with no nozzles skips the child question, and the only box is the confirmation.
  click(Command::Del);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Confirmação");
  EXPECT_EQ(count("BOMBA"), 0);
}

// Enter and Esc in the edit group, and the grid's keys.
TEST_F(PatternTest, EnterAndEscMoveSaveAndCancel) {
  auto* window = open("FrentistaMnu");
  QWidget* name = window->control("NOME");
  QWidget* commission = window->control("COMISSAO");
  QWidget* description = window->control("OBS");

  // The keypad modifier matters here, since the plus key is only read from the keypad.
  QTest::keyClick(window->DBGrid1(), Qt::Key_Plus, Qt::KeypadModifier);
  ASSERT_EQ(window->mainDataset()->state(), DatasetState::Insert) << "keypad + clicks INSERIR";
  EXPECT_EQ(QApplication::focusWidget(), name);
  QTest::keyClicks(name, "ANA");
  // Enter moves the focus to the next field in the window's order.
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), commission);
  // Only the focused control takes the focus colour. NOME lost it when the focus moved on.
  EXPECT_EQ(commission->palette().color(QPalette::Base), app::focusColour()) << "aqua while focused";
  EXPECT_NE(name->palette().color(QPalette::Base), app::focusColour());
  // Esc moves the focus back one field while inserting.
  QTest::keyClick(commission, Qt::Key_Escape);
  EXPECT_EQ(QApplication::focusWidget(), name) << "Esc goes back";
  QTest::keyClick(name, Qt::Key_Return);
  // "2.5" is typed with a point, which becomes the comma, so 2,5 is stored.
  QTest::keyClicks(commission, "2.5");
  QTest::keyClick(commission, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), description);
  QTest::keyClick(description, Qt::Key_Return);
  ASSERT_EQ(window->mainDataset()->state(), DatasetState::Browse) << "Enter in the last field clicks SALVAR";
  EXPECT_EQ(stored("select COMISSAO from FRENTISTA where NOME = 'ANA'").toDecimal(), Decimal(25, 1));

  const QPoint row = window->DBGrid1()->visualRect(window->DBGrid1()->model()->index(0, 0)).center();
  QTest::mouseClick(window->DBGrid1()->viewport(), Qt::LeftButton, {}, row);  // the press a double click needs
  QTest::mouseDClick(window->DBGrid1()->viewport(), Qt::LeftButton, {}, row);
  ASSERT_EQ(window->mainDataset()->state(), DatasetState::Edit) << "a double click clicks ALTERAR";
  QTest::keyClick(window->control("NOME"), Qt::Key_Escape);
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Browse) << "Esc in the first field clicks CANCELAR";

  prompt.answers = {ui::Answer::No};
  // Delete in the grid asks for confirmation. No keeps the row.
  QTest::keyClick(window->DBGrid1(), Qt::Key_Delete);
  EXPECT_EQ(prompt.boxes.back().title, "Confirmação") << "Delete clicks EXCLUIR";
  QTest::keyClick(window->DBGrid1(), Qt::Key_Escape);
  // The close is left pending, so events are processed before checking that the child window is
  // gone.
  QApplication::processEvents();
  EXPECT_FALSE(principal->childWindow("FrentistaMnu")) << "Esc in the grid closes the window";
}

// INSERIR then CANCELAR goes back to the row that was current, the status
// bar forgets the insert, and EXCLUIR's question names the row it deletes.
TEST_F(PatternTest, ACancelledInsertReturnsToTheRowAndEXCLUIRNamesIt) {
  for (int number : {1, 2, 3}) addPump(number);
  auto* window = open("BombaMnu");
  data::Dataset* pumps = window->mainDataset();
  // chosen records the current pump, so the test can check that Cancel returns to it and that the
  // delete question names it.
  pumps->moveTo(1);
  const db::Value chosen = pumps->field("ID_BOMBA");

  click(Command::New);
  ASSERT_EQ(pumps->state(), DatasetState::Insert);
  EXPECT_EQ(principal->statusText(0), "Inserindo Registro...");
  click(Command::Cancelar);
  ASSERT_EQ(pumps->state(), DatasetState::Browse);
  EXPECT_EQ(pumps->field("ID_BOMBA").toInt64(), chosen.toInt64()) << "back on the row that was current";
  EXPECT_EQ(principal->statusText(0), "");

  prompt.answers = {ui::Answer::No};
  click(Command::Del);
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_TRUE(prompt.boxes.back().text.contains("Bomba: " + chosen.toString()))
      << prompt.boxes.back().text.toStdString();
  EXPECT_EQ(count("BOMBA"), 3);

  // A save with no changes must still clear the "Alterando" status set by ALTERAR.
  click(Command::Alterar);
  click(Command::Save);
  EXPECT_EQ(principal->statusText(0), "") << "a save leaves no \"Alterando Registro...\"";
}

TEST_F(PatternTest, ClosingWhileEditingAsksAndNoKeepsTheEdit) {
  auto* window = open("FrentistaMnu");
  click(Command::New);
  prompt.answers = {ui::Answer::No};
  // The main window's close button asks the editing child first. No keeps the child open and its
  // insert intact.
  principal->FecharClick();
  QApplication::processEvents();
  ASSERT_TRUE(principal->childWindow("FrentistaMnu"));
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Insert);
  // Only the first 23 characters are compared, which is exactly the question itself.
  EXPECT_EQ(prompt.boxes.back().text.left(23), "Deseja Sair Sem Salvar?");
}

TEST_F(PatternTest, TheMainWindowsRefreshLeavesTheControlsBrowsing) {
  addPump(1);
  auto* window = open("BombaMnu");
  click(Command::Alterar);
  ASSERT_TRUE(window->GroupBox1()->isEnabled());
  // ATUALIZAR ends the edit in Browse, disables the edit group and re-enables the grid.
  click(Command::Atualizar);
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Browse);
  EXPECT_FALSE(window->GroupBox1()->isEnabled());
  EXPECT_TRUE(window->DBGrid1()->isEnabled());
}

}  // namespace

// Another registration on the pattern, as the later ones are written: the
// customer classes, with LOCALIZAR and the helper published as Abilita.
class TClasseCadFrm : public SearchableRegistrationWindow {
  Q_OBJECT
 public:
  // The window's description and its search description are both handed to the base, which builds
  // the window from them.
  explicit TClasseCadFrm(ChildContext& context, QWidget* parent = nullptr)
      : SearchableRegistrationWindow(context, description(), search(), parent) {}
  // Q_INVOKABLE lets Abilita be called by name through Qt's meta-object system. All it does is run
  // arrange().
  Q_INVOKABLE void Abilita() { arrange(); }

 private:
  // NOME is mandatory and limited to 30 characters. The Stamped log writes a single line for a
  // failed check. The child entry counts CADASTRO rows whose CODCLASSE points to the class, and
  // loseRelation is set for them.
  static Description description() {
    return {.className = "TClasseCadFrm",
            .caption = "Cadastro :: Classe Cadastral",
            .dataset = "DstClasse",
            .grid = {{"NOME", "Classe", ""}},
            .fields = {{.column = "NOME", .caption = "Nome:", .mandatory = true, .maxLength = 30},
                       {.column = "OBS", .caption = "Descrição:"}},
            .log = MandatoryLog::Stamped,
            .children = {{.table = "CADASTRO",
                          .column = "CODCLASSE",
                          .rowsText = " Cadastro(s) relacionado(s) a Classe - ",
                          .nameColumn = "NOME",
                          .consequence = "Todos os Cadastros relacionados terão a relação perdida...",
                          .loseRelation = true}}};
  }
  // hiddenColumns {0} hides the first listed field, CodClasse, from the search grid.
  static SearchDescription search() {
    return {.caption = "Consulta de Classe Cadastral",
            .table = "CLASSE",
            .fields = {"CodClasse", "Nome", "OBS"},
            .captions = {"CodClasse", "Classe_Cadastral", "Descritivo"},
            .hiddenColumns = {0}};
  }
};

namespace {

TEST_F(PatternTest, ALaterRegistrationSearchesWithLocalizarAndTheForecourtOnesDoNot) {
  exec("insert into CLASSE (NOME) values ('ATACADO')");
  exec("insert into CLASSE (NOME) values ('VAREJO')");
  open("BombaMnu");
  // A forecourt window leaves the Consulta command hidden. It appears only once the searchable
  // class window is open.
  EXPECT_FALSE(principal->commandVisible(Command::Consulta));

  registerChildWindow("TClasseCadFrm", [](ChildContext& c) { return new TClasseCadFrm(c); });
  QWidget* window = nullptr;
  principal->AddAChild("TClasseCadFrm", &window);
  auto* classes = qobject_cast<TClasseCadFrm*>(window);
  ASSERT_TRUE(classes);
  EXPECT_TRUE(principal->commandVisible(Command::Consulta));
  // The lambda is queued before the click, so it runs once the search window is up. It types
  // "VAR", runs the search and double-clicks the row found, which picks VAREJO for the class
  // window.
  QTimer::singleShot(0, [this] {
    search->Edit1->setText("VAR");
    search->BitBtn2Click();
    search->DBGrid1DblClick();
  });
  click(Command::Consulta);
  EXPECT_EQ(search->windowTitle(), "Consulta de Classe Cadastral");
  EXPECT_EQ(classes->mainDataset()->field("NOME").toString(), "VAREJO") << boxTexts().join("|");

  click(Command::New);
  click(Command::Save);
  EXPECT_TRUE(marked(classes->label("NOME")));
  // With the Stamped log, no "Msg" line follows.
  EXPECT_FALSE(log().contains("Msg  ::")) << "one stamped line only";
}

}  // namespace
}  // namespace vexo::retaguarda::testing

#include "pattern_test.moc"
