// The back office's main window offscreen, over a fresh station database:
// the side buttons and their keys, the child catalogue, closing and helpers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "retaguarda/core/testing/back_office_fixture.h"
#include "shared/widgets/calculator.h"
#include "retaguarda/core/main_menu.h"
#include "retaguarda/core/principal_frm.h"
#include "shared/app/brand.h"
#include "shared/search/consulta_geral.h"
#include "shared/search/select_frm.h"
#include "shared/testing/recording_prompt.h"
#include "platform/testing/screenshot.h"

using namespace vexo;
using namespace vexo::retaguarda;
using data::Command;

// A registration window's published operations, some in a base class and
// spelled in another case than the buttons ask for.
class BaseChild : public QWidget {
  Q_OBJECT
 public:
  // The slots use other spellings than the commands (editcancel, DEL) and sit in a base class. The
  // side buttons must still reach them by name through the derived child.
  QStringList calls;
 public slots:
  // The cases map both Alterar and Cancelar to this one slot.
  void editcancel() { calls << "EditCancel"; }
  void DEL() { calls << "Del"; }
  void Consulta() { calls << "Consulta"; }
};

class TestChild : public BaseChild {
  Q_OBJECT
 public:
  // Counted by FormActivate, once each time the child becomes the active child.
  int activations = 0;
  bool refuseClose = false;
 public slots:
  void NEW() { calls << "New"; }
  void SAVE() { calls << "Save"; }
  void imprimir() { calls << "Imprimir"; }
  void Limpar() { calls << "Limpar"; }
  void FormActivate() { ++activations; }

 protected:
  // Ignoring the event stands in for a child that keeps its edit. Otherwise the event keeps its
  // default acceptance and the close goes ahead.
  void closeEvent(QCloseEvent* event) override {
    if (refuseClose) event->ignore();
  }
};

namespace {

// Sets every listed flag, so HandleBtn is asked to show every button.
data::ButtonFlags allFlags() {
  data::ButtonFlags f;
  for (bool* flag : {&f.New, &f.Save, &f.Alterar, &f.Cancelar, &f.Del, &f.Consulta, &f.Gerar, &f.Imprimir, &f.Limpar,
                     &f.Atualizar, &f.Linha})
    *flag = true;
  return f;
}

class PrincipalFrmTest : public vexo::retaguarda::testing::BackOfficeFixture {
 protected:
  // Counts only calls to the BombaMnu factory, so a second open that reuses the window leaves it
  // unchanged.
  int created = 0;

  void registerWindows() override {
    registerChildWindow("BombaMnu", [this](ChildContext&) {
      ++created;
      return new TestChild;
    });
    registerChildWindow("TContatoCadFrm", [](ChildContext&) { return new TestChild; });
  }
  // Returns null if the opened widget is not a TestChild.
  TestChild* openPump() {
    QWidget* window = nullptr;
    principal->AddAChild("BombaMnu", &window);
    return qobject_cast<TestChild*>(window);
  }
  // Sends only the first key of the sequence, with its modifiers, to the main window.
  void press(const QKeySequence& key) {
    QTest::keyClick(principal.get(), Qt::Key(key[0].key()), key[0].keyboardModifiers());
  }
};

// The status bar's third panel tells the connection as it is.
TEST_F(PrincipalFrmTest, TheStatusBarShowsTheConnectionsState) {
  // The third status panel (index 2) follows the connection state.
  EXPECT_EQ(principal->statusText(2), "Status: Conectado");
  dm.disconnectDatabase();
  EXPECT_EQ(principal->statusText(2), "Status: Desconectado");
  EXPECT_FALSE(dm.IBConectado());
  EXPECT_EQ(principal->statusText(2), "Status: Desconectado");
}

TEST_F(PrincipalFrmTest, MenusHoldOnlyTheWindowsThatExist) {
  EXPECT_NE(principal->menuAction("BombaMnu"), nullptr);
  for (const char* missing : {"FrentistaMnu", "CadCliMnu", "GerarSIntegraMnu", "ListProdMnu"})
    EXPECT_EQ(principal->menuAction(missing), nullptr) << missing << ": no window, no item";
  for (const char* own : {"ConfigMnu", "Sair1", "CalculadoraMnu", "TpicosdaAjuda1", "SobreoSoftware1"})
    EXPECT_NE(principal->menuAction(own), nullptr) << own;
  EXPECT_EQ(principal->menuAction("TpicosdaAjuda1")->shortcut(), QKeySequence(Qt::Key_F12));
  EXPECT_TRUE(principal->menuItemVisible("BombaMnu"));
  EXPECT_TRUE(principal->menuItemVisible("ModuloCadastro"));
  // A submenu with no items is hidden.
  EXPECT_FALSE(principal->menuItemVisible("ModuloSIntegraMnu")) << "an empty submenu is left out";
  EXPECT_EQ(principal->LogoLabel(), "Posto de Combustível");
  EXPECT_EQ(principal->TempoDigitacao(), 500);
  EXPECT_EQ(principal->und_default(), "Un");

  // The menu table: every child item names a submenu that exists.
  for (const MenuItem& item : menuItems()) {
    bool found = false;
    for (const Submenu& s : submenus()) found = found || s.name == item.submenu;
    EXPECT_TRUE(found) << item.name.toStdString();
  }
}

// AddAChild returns true when the window was already open and false when it creates one. Either
// way it sets the out pointer and activates the child.
TEST_F(PrincipalFrmTest, AddAChildOpensOneWindowOfItsKind) {
  principal->clickMenuItem("BombaMnu");
  principal->clickMenuItem("BombaMnu");
  EXPECT_EQ(created, 1);
  EXPECT_EQ(principal->mdiArea()->subWindowList().size(), 1);
  QWidget* again = nullptr;
  EXPECT_TRUE(principal->AddAChild("BombaMnu", &again)) << "already open";
  EXPECT_EQ(again, principal->childWindow("BombaMnu"));
  // Reopening activated the existing child, so FormActivate ran once.
  EXPECT_EQ(qobject_cast<TestChild*>(again)->activations, 1) << "FormActivate on becoming the active child";

  QWidget* contact = nullptr;
  EXPECT_FALSE(principal->AddAChild("TContatoCadFrm", &contact));
  ASSERT_NE(contact, nullptr);
  EXPECT_EQ(principal->activeChild(), contact);
  principal->AddAChild("bombamnu");  // names ignore case
  EXPECT_EQ(principal->activeChild(), again);
  EXPECT_EQ(qobject_cast<TestChild*>(again)->activations, 2);

  // A non-null value is set first to prove that AddAChild writes nullptr for a name with no window
  // registered.
  QWidget* none = reinterpret_cast<QWidget*>(1);
  EXPECT_FALSE(principal->AddAChild("FrentistaMnu", &none));
  EXPECT_EQ(none, nullptr) << "nothing registered, nothing opened";
  // Still two windows: the pump and the contact window.
  EXPECT_EQ(principal->mdiArea()->subWindowList().size(), 2);
}

TEST_F(PrincipalFrmTest, SideButtonsCallTheActiveChildsOperationsByName) {
  TestChild* child = openPump();
  ASSERT_NE(child, nullptr);
  dm.HandleBtn(allFlags());
  // The flag is set, yet the button is hidden because the child has no slot for Gerar.
  EXPECT_FALSE(principal->commandVisible(Command::Gerar)) << "the child publishes no Gerar";
  EXPECT_TRUE(principal->separatorVisible());

  // Each command is checked against the one slot it should reach, including the case-differing
  // slots in the base.
  const std::pair<Command, const char*> cases[] = {
      {Command::New, "New"},
      {Command::Save, "Save"},
      {Command::Alterar, "EditCancel"},
      {Command::Cancelar, "EditCancel"},
      {Command::Del, "Del"},
      {Command::Consulta, "Consulta"},
      {Command::Imprimir, "Imprimir"},
      {Command::Limpar, "Limpar"},
  };
  for (auto [command, operation] : cases) {
    child->calls.clear();
    ASSERT_TRUE(principal->commandVisible(command)) << operation;
    principal->sideButton(command)->click();
    EXPECT_EQ(child->calls, QStringList{operation});
  }

  // A hidden button does nothing, neither clicked from code nor by its key.
  dm.HandleBtn({});
  child->calls.clear();
  principal->clickCommand(Command::Save);
  press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  EXPECT_TRUE(child->calls.isEmpty());

  // The keys work while the mirrors are hidden.
  dm.HandleBtn(allFlags());
  // The menu bar is showing, and the Ctrl+Alt keys still reach the child's slots.
  EXPECT_FALSE(principal->menuBar()->isHidden());
  press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
  press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
  EXPECT_EQ(child->calls, QStringList({"New", "Del"}));
}

// With the database down, Limpar still calls the child. Any other button shows a single box and
// hides every button.
TEST_F(PrincipalFrmTest, WithTheDatabaseGoneOnlyLimparStillActs) {
  TestChild* child = openPump();
  dm.HandleBtn(allFlags());
  dm.disconnectDatabase();
  principal->sideButton(Command::Limpar)->click();
  EXPECT_EQ(child->calls, QStringList{"Limpar"}) << "LIMPAR skips the connection test";

  principal->sideButton(Command::New)->click();
  EXPECT_EQ(child->calls, QStringList{"Limpar"});
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("Banco de dados indisponível"));
  for (Command c : {Command::New, Command::Save, Command::Del, Command::Limpar, Command::Atualizar})
    EXPECT_FALSE(principal->commandVisible(c)) << "every button hidden";
}

TEST_F(PrincipalFrmTest, RefreshDiscardsAnEditAndShowsTheStoredRow) {
  auto* classes = dm.dataset("DstClasse");
  dm.OpenIBArray({classes});
  // As used here, the first NewSave starts a row and the second stores it. EditCancel then opens
  // that row for editing.
  ASSERT_TRUE(dm.NewSave(classes));
  classes->setField("NOME", "Frota");
  ASSERT_TRUE(dm.NewSave(classes));
  ASSERT_TRUE(dm.EditCancel(classes));
  classes->setField("NOME", "Mudado");
  // The refresh key discards the unsaved "Mudado" and shows the stored "Frota" in Browse.
  press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
  EXPECT_EQ(classes->state(), data::DatasetState::Browse);
  EXPECT_EQ(classes->field("NOME").toString(), "Frota");
}

// Fechar first closes the active child. Only with no child left does it ask before leaving the
// program.
TEST_F(PrincipalFrmTest, FecharClosesTheChildThenAsksBeforeLeaving) {
  TestChild* child = openPump();
  principal->setStatusText(0, "Alterando Registro...");
  child->refuseClose = true;  // a child that is editing and keeps its edit
  principal->fecharButton()->click();
  // The child ignored the close, so its subwindow remains.
  EXPECT_EQ(principal->mdiArea()->subWindowList().size(), 1);
  child->refuseClose = false;
  principal->fecharButton()->click();
  // Runs the queued deletes so the subwindow is really gone before the checks.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(principal->mdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(principal->childWindow("BombaMnu"), nullptr);
  // Closing the child also clears the first status panel's text.
  EXPECT_EQ(principal->statusText(0), "");
  EXPECT_TRUE(prompt.boxes.empty());

  // With no child, FECHAR, "Sair" and Ctrl+Alt+F lead to the exit question; only Yes leaves.
  for (int way = 0; way < 3; ++way) {
    prompt.boxes.clear();
    prompt.answers = {ui::Answer::No};
    if (way == 0) principal->fecharButton()->click();
    if (way == 1) principal->clickMenuItem("Sair1");
    if (way == 2) press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    ASSERT_EQ(prompt.boxes.size(), 1u) << way;
    EXPECT_EQ(prompt.boxes[0].title, "Confirmação");
    EXPECT_EQ(prompt.boxes[0].text, "Sair do Sistema?\n\nLembretes:\n- Realize \"Cópias de Segurança\" periódicas.");
    EXPECT_TRUE(principal->isVisible());
  }
  prompt.answers = {ui::Answer::Yes};
  principal->fecharButton()->click();
  EXPECT_FALSE(principal->isVisible());

  // A child that closes itself leaves the catalogue free to open it again.
  principal->show();
  TestChild* again = openPump();
  again->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(principal->childWindow("BombaMnu"), nullptr);
  EXPECT_FALSE(principal->AddAChild("BombaMnu"));
}

TEST_F(PrincipalFrmTest, LabelHelpersAndLinks) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* label = new QLabel("Bomba:", &window);
  layout->addWidget(label);
  int afterClicks = 0;
  // The callback runs after the click has opened the linked menu item.
  principal->linkToMenuItem(label, "BombaMnu", [&] { ++afterClicks; });
  window.show();

  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(label, &enter);
  EXPECT_TRUE(label->font().underline());
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(label, &leave);
  EXPECT_FALSE(label->font().underline());
  QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_EQ(created, 1) << "a click clicks the menu item";
  EXPECT_EQ(afterClicks, 1);

  // A marked label turns bold and red and no longer acts as a link under the mouse. Unmarking
  // restores the parent's text colour.
  ChildContext::CamposNaoPreenchidos(label);
  EXPECT_TRUE(label->font().bold());
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
  QCoreApplication::sendEvent(label, &enter);
  EXPECT_FALSE(label->font().underline()) << "a marked label stops acting as a link under the mouse";
  ChildContext::CamposPreenchidos(label);
  EXPECT_FALSE(label->font().bold());
  EXPECT_EQ(label->palette().color(QPalette::WindowText), window.palette().color(QPalette::WindowText));

  // A link to a window that is not there is plain text.
  auto* plain = new QLabel("Frentista:", &window);
  // No window is registered under this name, so the label stays plain text.
  principal->linkToMenuItem(plain, "FrentistaMnu");
  QCoreApplication::sendEvent(plain, &enter);
  EXPECT_FALSE(plain->font().underline());
}

// The settings file and the picture are written before a second main window is made, since both
// are read when the window is constructed.
TEST_F(PrincipalFrmTest, ReadsItsSettingsAndPicture) {
  QFile ini(dir.text() + "/VexoPostoConfig.ini");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[IBDB]\nTempoDigitacao=250\n[PRODUTO]\nund_default=LT\n");
  ini.close();
  QPixmap picture(64, 48);
  picture.fill(QColor(30, 90, 160));
  ASSERT_TRUE(picture.save(dir.text() + "/background.jpg"));
  TPrincipalFrm other(dm);
  EXPECT_EQ(other.TempoDigitacao(), 250);
  EXPECT_EQ(other.und_default(), "LT");
  EXPECT_TRUE(other.hasBackground());
  // The fixture's window was made before the picture existed.
  EXPECT_FALSE(principal->hasBackground()) << "no picture when the window was made";
  EXPECT_FALSE(other.isEnabled()) << "the start-up enables it";
}

// Every child, even an oversized one, must fit inside the work area. A fixed-size child offers no
// maximise button, and a resizable one keeps it.
TEST_F(PrincipalFrmTest, ChildrenOpenWholeInsideTheAreaAndFixedOnesOfferNoMaximise) {
  registerChildWindow("BicoMnu", [](ChildContext&) {
    auto* child = new TestChild;
    child->resize(1600, 1400);  // larger than any area
    return child;
  });
  registerChildWindow("FrentistaMnu", [](ChildContext&) {
    auto* child = new TestChild;
    child->setFixedSize(420, 260);
    return child;
  });
  // Shown and enabled so the work area has a real size to check against.
  principal->setEnabled(true);
  principal->show();
  QApplication::processEvents();
  QWidget* child = nullptr;
  for (const char* name : {"BombaMnu", "BicoMnu", "FrentistaMnu", "TContatoCadFrm"}) principal->AddAChild(name, &child);
  QApplication::processEvents();
  const QRect area = principal->mdiArea()->viewport()->rect();
  ASSERT_FALSE(area.isEmpty());
  // Each subwindow's geometry must lie inside the viewport's rectangle.
  for (QMdiSubWindow* sub : principal->mdiArea()->subWindowList())
    EXPECT_TRUE(area.contains(sub->geometry()))
        << sub->widget()->objectName().toStdString() << " at " << sub->geometry().x() << "," << sub->geometry().y()
        << " " << sub->width() << "x" << sub->height();
  auto* fixed = qobject_cast<QMdiSubWindow*>(principal->childWindow("FrentistaMnu")->parentWidget());
  auto* sized = qobject_cast<QMdiSubWindow*>(principal->childWindow("BicoMnu")->parentWidget());
  ASSERT_TRUE(fixed && sized);
  EXPECT_FALSE(fixed->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(fixed->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(sized->windowFlags() & Qt::WindowMaximizeButtonHint) << "a window that can grow keeps it";
}

// The main window as the user sees it.
TEST_F(PrincipalFrmTest, Screenshot) {
  // The background is a single colour, so a pixel that differs at the child's centre shows the
  // child was drawn over it.
  QPixmap picture(64, 48);
  picture.fill(QColor(40, 110, 170));
  picture.save(dir.text() + "/background.jpg");
  registerChildWindow("FrentistaMnu", [](ChildContext&) {
    auto* child = new TestChild;
    child->setWindowTitle("Cadastro :: Frentista");
    auto* layout = new QVBoxLayout(child);
    auto* grid = new QTableView(child);
    layout->addWidget(grid);
    layout->addWidget(new QLabel("Nome:", child));
    layout->addWidget(new QLineEdit(child));
    child->resize(480, 320);
    return child;
  });
  QApplication::setWindowIcon(app::productIcon());  // as the start-up sets it
  TPrincipalFrm window(dm);
  // The commands are pointed at this window for the shot.
  dm.setCommandHost(&window);
  window.setEnabled(true);
  window.resize(1024, 700);
  window.show();
  window.AddAChild("FrentistaMnu");
  dm.HandleBtn(allFlags());
  window.setStatusText(1, "Consultando Registros...");
  // The child lies whole inside the work area (checked), drawn over the background.
  const QImage shot = vexo::testing::checkScreenshot(&window, "principal");
  QMdiSubWindow* child = window.mdiArea()->currentSubWindow();
  ASSERT_NE(child, nullptr);
  const QPoint inside = child->mapTo(&window, child->rect().center());
  EXPECT_NE(shot.pixelColor(inside), QColor(40, 110, 170)) << "the picture shows the child";
  // The commands go back to the fixture's window before this one is destroyed.
  dm.setCommandHost(principal.get());
}

// Keys are pressed one at a time. "0,1+0,2=" shows "0,3" exactly, and 1/3 shows eight decimals.
// Dividing by zero shows "Erro", and C then clears it. "<" removes the last digit, so "12<3"
// enters 13.
TEST(Calculator, ExactDecimalsWithTheComma) {
  struct Case {
    QString keys, display;
  } cases[] = {
      {"0,1+0,2=", "0,3"},    {"10/4=", "2,5"}, {"7-9=", "-2"},  {"2*3+4=", "10"},
      {"1/3=", "0,33333333"}, {"1/0=", "Erro"}, {"1/0=C5", "5"}, {"12<3=", "13"},
  };
  for (const Case& c : cases) {
    widgets::Calculator calculator;
    for (QChar key : c.keys) calculator.press(key);
    EXPECT_EQ(calculator.display(), c.display) << c.keys.toStdString();
  }
}

}  // namespace

#include "principal_frm_test.moc"
