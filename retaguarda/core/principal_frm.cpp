/*
 * Implements the back office's main window. The constructor builds the menus from the main-menu
 * tables, then the tool bar, the side button column and the status bar, and finally disables the
 * window until start-up enables it. Menu items and tool bar entries go through openItem, which by
 * the item's Opens kind either creates or activates an MDI child through AddAChild, runs a
 * catalogue menu action, or shows one of the window's own dialogs. Side buttons, their hidden
 * Tools-menu mirrors and their Ctrl+Alt shortcuts all end in runCommand. runCommand calls a method
 * by name on the active child, while the data module shows and hides commands through the
 * CommandHost methods. Open children are tracked by lower-case name through QPointers, which turn
 * null when a child is closed.
 */
#include "retaguarda/core/principal_frm.h"

#include <algorithm>
#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <stdexcept>

#include "retaguarda/core/back_office_profile.h"
#include "shared/widgets/calculator.h"
#include "shared/widgets/config_frm.h"
#include "retaguarda/core/main_menu.h"
#include "shared/app/about_box.h"
#include "shared/app/main_window_frame.h"
#include "shared/config/config_file.h"
#include "shared/config/maker.h"
#include "shared/ui/prompt.h"
#include "shared/util/files.h"
#include "shared/util/methods.h"

namespace vexo::retaguarda {
namespace {

using data::Command;

// One row per side command. The same key is shown beside the mirror's caption and bound as a
// window-wide shortcut.
struct SideButton {
  Command command;
  const char* hint;    // the side button's hint (and caption)
  const char* mirror;  // its menu mirror
  QKeySequence key;
};

// Builds Ctrl+Alt plus the given key, used for every mirror and for Fechar.
QKeySequence ctrlAlt(Qt::Key key) { return QKeySequence(Qt::CTRL | Qt::ALT | key); }

// In the order of the side panel. The mirror of Limpar takes Ctrl+Alt+P.
const SideButton kSideButtons[] = {
    {Command::New, "INSERIR", "I&nserir", ctrlAlt(Qt::Key_N)},
    {Command::Alterar, "ALTERAR", "&Alterar", ctrlAlt(Qt::Key_A)},
    {Command::Save, "SALVAR", "&Salvar", ctrlAlt(Qt::Key_S)},
    {Command::Cancelar, "CANCELAR", "&Cancelar", ctrlAlt(Qt::Key_C)},
    {Command::Del, "EXCLUIR", "&Excluir", ctrlAlt(Qt::Key_E)},
    {Command::Consulta, "LOCALIZAR", "&Localizar", ctrlAlt(Qt::Key_L)},
    {Command::Gerar, "LISTAR", "Lis&tar", ctrlAlt(Qt::Key_G)},
    {Command::Imprimir, "IMPRIMIR", "&Imprimir", ctrlAlt(Qt::Key_I)},
    {Command::Limpar, "LIMPAR", "&Limpar", ctrlAlt(Qt::Key_P)},
    {Command::Atualizar, "ATUALIZAR", "Atuali&zar", ctrlAlt(Qt::Key_R)},
};

// A menu text that shows its key without owning it: the keys belong to
// window shortcuts, which work while the mirror is hidden.
QString withKey(const QString& caption, const QKeySequence& key) {
  // A tab separates the caption from the key text, which the menu draws right-aligned. The action
  // itself gets no shortcut.
  return caption + "\t" + key.toString(QKeySequence::NativeText);
}

}  // namespace

// dm_ is held by reference, so the data module must outlive this window; the destructor still uses
// it.
TPrincipalFrm::TPrincipalFrm(data::TDM1& dm, QWidget* parent) : QMainWindow(parent), dm_(dm) {
  setObjectName("PrincipalFrm");
  setWindowTitle(maker::kName + " :: Vexo-Posto Retaguarda :: " + maker::kSite);
  resize(1024, 720);

  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // Must remain a BackgroundArea, because loadBackground casts mdi_ back to that type.
  mdi_ = new app::BackgroundArea(central);
  mdi_->setObjectName("MdiArea");
  // Stretch 1 gives the MDI area all the width the fixed-width side panel leaves.
  row->addWidget(mdi_, 1);
  setCentralWidget(central);

  // The order matters. buildMenus fills items_, which buildToolBar reads to decide which buttons
  // and entries exist, and buildSideButtons creates the "SidePanel" widget that the next line
  // finds by name.
  buildMenus();
  buildToolBar();
  buildSideButtons();
  row->addWidget(findChild<QWidget*>("SidePanel"));
  buildStatusBar();
  loadBackground();

  // QToolTip::setPalette is static, so every tooltip in the application gets the yellow
  // background, not only this window's.
  QPalette hints = QToolTip::palette();
  hints.setColor(QPalette::ToolTipBase, QColor(255, 255, 0));
  QToolTip::setPalette(hints);
  // Replaces the member defaults of 500 and "Un" with the configured values.
  LoadDefaultIniVars();

  connect(mdi_, &QMdiArea::subWindowActivated, this, &TPrincipalFrm::subWindowActivated);
  // The viewport is watched so that eventFilter can pull child windows back inside whenever the
  // work area is resized.
  mdi_->viewport()->installEventFilter(this);
  setWindowState(Qt::WindowMaximized);
  setEnabled(false);  // the start-up enables it
}

TPrincipalFrm::~TPrincipalFrm() {
  // Stops subWindowActivated from running while the base destructor deletes the MDI area, at which
  // point this object's members are already gone.
  disconnect(mdi_, nullptr, this, nullptr);  // the children go after this object
  // Clears the data module's host only if it is still this window, so another registered host is
  // left alone.
  if (dm_.commandHost() == this) dm_.setCommandHost(nullptr);
}

// Neither pointer is owned. Until they are set, the accessors below throw.
void TPrincipalFrm::setSearchWindows(search::TConsultaGeralListFrm* search, search::TSelectFrm* picker) {
  search_ = search;
  picker_ = picker;
}

search::TConsultaGeralListFrm& TPrincipalFrm::ConsultaGeralListFrm() {
  // Throws std::logic_error while no search window has been given.
  if (!search_) throw std::logic_error("the search window is not created yet");
  return *search_;
}

search::TSelectFrm& TPrincipalFrm::SelectFrm() {
  if (!picker_) throw std::logic_error("the picker is not created yet");
  return *picker_;
}

// ------------------------------------------------------------------- layout

void TPrincipalFrm::buildMenus() {
  // Keyed by exact name. at() throws std::out_of_range for a parent or submenu name that has not
  // been built yet.
  std::map<QString, QMenu*> menus;
  for (const Submenu& s : submenus()) {
    QMenu* parent = s.parent.isEmpty() ? nullptr : menus.at(s.parent);
    QMenu* menu = parent ? parent->addMenu(s.caption) : menuBar()->addMenu(s.caption);
    menu->setObjectName(s.name);
    menus[s.name] = menu;
  }
  for (const MenuItem& item : menuItems()) {
    // Own items always appear. Child items appear only when the catalogue has a factory for them,
    // and Modal items only when it has a menu action. A skipped item gets no action and no items_
    // entry, so menuAction, the tool bar and clickMenuItem all treat it as absent.
    const bool available = item.opens == MenuItem::Opens::Own ||
                           (item.opens == MenuItem::Opens::Child && findChildWindow(item.name)) ||
                           (item.opens == MenuItem::Opens::Modal && findMenuAction(item.name));
    if (!available) continue;  // its window comes with a later module
    QMenu* menu = menus.at(item.submenu);
    // Sets exit apart from the submenus added above it in the same menu.
    if (item.name == "Sair1") menu->addSeparator();
    QAction* action = menu->addAction(item.caption);
    action->setObjectName(item.name);
    action->setShortcut(item.key);
    // Captures the name by value; openItem looks the row up again when the action fires.
    connect(action, &QAction::triggered, this, [this, name = item.name] { openItem(name); });
    // Stored lower-case so that menuAction and buildToolBar find items regardless of case.
    items_[item.name.toLower()] = action;
  }

  // The side buttons' mirrors, hidden at first, after a separator.
  QMenu* tools = menus.at("FerramentasMnu");
  // Hidden until the data module calls setSeparatorVisible.
  separator_ = tools->addSeparator();
  separator_->setVisible(false);
  // The shortcut is live even while its button is hidden. runCommand checks visibility itself, so
  // such a key does nothing, except Atualizar, which checks only the connection.
  for (const SideButton& b : kSideButtons) {
    QAction* mirror = tools->addAction(withKey(b.mirror, b.key));
    mirror->setVisible(false);
    connect(mirror, &QAction::triggered, this, [this, c = b.command] { runCommand(c); });
    mirrors_[b.command] = mirror;
    auto* key = new QShortcut(b.key, this);
    connect(key, &QShortcut::activated, this, [this, c = b.command] { runCommand(c); });
  }
  fecharMirror_ = tools->addAction(withKey("&Fechar", ctrlAlt(Qt::Key_F)));
  fecharMirror_->setVisible(false);  // always hidden; its key always works
  auto* fecharKey = new QShortcut(ctrlAlt(Qt::Key_F), this);
  connect(fecharKey, &QShortcut::activated, this, &TPrincipalFrm::FecharClick);

  // Hides a submenu that received no actions, for example SIntegra when the catalogue has none of
  // its windows. actions() also counts hidden entries, so a menu whose only entries are hidden
  // submenus stays shown.
  for (auto& [name, menu] : menus)
    if (menu->actions().isEmpty() && menu->menuAction()) menu->menuAction()->setVisible(false);
}

void TPrincipalFrm::buildToolBar() {
  auto* top = new QToolBar("TopPanel", this);
  top->setObjectName("TopPanel");
  top->setMovable(false);
  // Each button's list keeps separators as listed and only those entries whose items were built in
  // buildMenus.
  for (const DropDownButton& b : toolBarButtons()) {
    auto* menu = new QMenu(this);
    for (const DropDownEntry& e : b.entries) {
      if (e.item.isEmpty()) {
        menu->addSeparator();
      } else if (items_.count(e.item.toLower())) {
        menu->addAction(e.caption, this, [this, name = e.item] { openItem(name); });
      }
    }
    const bool main = items_.count(b.item.toLower()) > 0;
    bool anyEntry = false;
    for (QAction* a : menu->actions()) anyEntry = anyEntry || !a->isSeparator();
    // A list holding only separators counts as empty. With neither the main item nor a real entry
    // available, the button is left out.
    if (!main && !anyEntry) continue;
    auto* button = new QToolButton(top);
    button->setText(b.caption);
    button->setToolTip(b.caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMenu(menu);
    // With the main item available, a click opens it and the arrow opens the list. Without it, any
    // click opens the list.
    button->setPopupMode(main ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
    if (main) connect(button, &QToolButton::clicked, this, [this, name = b.item] { openItem(name); });
    top->addWidget(button);
  }
  // logoLabel_ is later read by LogoLabel().
  logoLabel_ = app::addLogoLabel(top, "Posto de Combustível");
  addToolBar(Qt::TopToolBarArea, top);
}

// The panel is created without a layout slot; the constructor adds it to the row after this
// returns.
void TPrincipalFrm::buildSideButtons() {
  auto* panel = new QWidget(this);
  panel->setObjectName("SidePanel");
  panel->setFixedWidth(104);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(4, 4, 4, 4);
  auto makeButton = [panel, column](const QString& hint) {
    auto* button = new QToolButton(panel);
    button->setText(hint);
    button->setToolTip(hint);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(34);
    button->setFocusPolicy(Qt::NoFocus);  // the child keeps the focus
    column->addWidget(button);
    return button;
  };
  // Buttons appear in kSideButtons order, each hidden until setCommandVisible shows it. Object
  // names come from the hint, for example "SALVAR" gives "salvarBtn".
  for (const SideButton& b : kSideButtons) {
    QToolButton* button = makeButton(b.hint);
    button->setObjectName(QString(b.hint).toLower() + "Btn");
    button->setVisible(false);
    connect(button, &QToolButton::clicked, this, [this, c = b.command] { runCommand(c); });
    buttons_[b.command] = button;
  }
  // The stretch keeps FECHAR at the bottom. FECHAR is never hidden.
  column->addStretch();
  fechar_ = makeButton("FECHAR");
  fechar_->setObjectName("fecharBtn");
  connect(fechar_, &QToolButton::clicked, this, &TPrincipalFrm::FecharClick);
}

void TPrincipalFrm::buildStatusBar() {
  // The third panel takes stretch factor 1 and fills the rest of the bar; it shows the connection
  // state.
  const int widths[3] = {370, 300, 50};
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(this);
    panels_[i]->setMinimumWidth(widths[i]);
    statusBar()->addWidget(panels_[i], i == 2 ? 1 : 0);
  }
  // Set once now and again on each connectionChanged. The connection uses this window as context,
  // so it ends when the window is destroyed.
  auto showConnection = [this](bool answering) {
    panels_[2]->setText(answering ? "Status: Conectado" : "Status: Desconectado");
  };
  showConnection(dm_.answering());
  connect(&dm_, &data::TDM1::connectionChanged, this, showConnection);
}

void TPrincipalFrm::loadBackground() { hasBackground_ = app::loadBackground(*static_cast<app::BackgroundArea*>(mdi_)); }

void TPrincipalFrm::LoadDefaultIniVars() {
  // Keys missing from the ini file fall back to 500 and "Un".
  Config config(CreateIniFile(retaguarda::program()));
  tempoDigitacao_ = int(config.readInteger("IBDB", "TempoDigitacao", 500));
  undDefault_ = config.readString("PRODUTO", "und_default", "Un");
}

// -------------------------------------------------------- the data module's view

QObject* TPrincipalFrm::activeChild() const {
  // Returns the widget inside the current subwindow, which is what ExecMethod is given, or nullptr
  // when none is current.
  QMdiSubWindow* current = mdi_->currentSubWindow();
  return current ? current->widget() : nullptr;
}

void TPrincipalFrm::setCommandVisible(Command command, bool visible) {
  // at() throws std::out_of_range for a command not listed in kSideButtons.
  buttons_.at(command)->setVisible(visible);
  mirrors_.at(command)->setVisible(visible);
}

void TPrincipalFrm::setSeparatorVisible(bool visible) { separator_->setVisible(visible); }

void TPrincipalFrm::setStatusText(int panel, const QString& text) {
  // Panel numbers outside 0 to 2 are ignored.
  if (panel >= 0 && panel < 3) panels_[panel]->setText(text);
}

// AddAChild pairs true and false around creating a child so that a half-built window is not
// painted.
void TPrincipalFrm::setPaintingFrozen(bool frozen) { setUpdatesEnabled(!frozen); }

// isHidden reads the explicit show/hide flag, so a shown button counts even before the main window
// itself is visible.
bool TPrincipalFrm::commandVisible(Command command) const { return !buttons_.at(command)->isHidden(); }

QString TPrincipalFrm::statusText(int panel) const {
  return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString();
}

QToolButton* TPrincipalFrm::sideButton(Command command) const { return buttons_.at(command); }

// ------------------------------------------------------------ side buttons

// Each button calls its operation on the active child, only while it is
// shown and the database answers (LIMPAR without the connection test).
void TPrincipalFrm::runCommand(Command command) {
  switch (command) {
    case Command::Atualizar:
      // Acts on the data module rather than the child, so it needs no visible button.
      if (dm_.IBConectado()) dm_.Atualizar();
      return;
    case Command::Limpar:
      // Limpar needs the button shown but no database connection.
      if (commandVisible(command)) ExecMethod(activeChild(), "Limpar");
      return;
    case Command::Alterar:
    case Command::Cancelar:
      // Both commands call the child's EditCancel, and either button being shown is enough to call
      // it.
      if ((commandVisible(Command::Alterar) || commandVisible(Command::Cancelar)) && dm_.IBConectado())
        ExecMethod(activeChild(), "EditCancel");
      return;
    default:
      // The remaining commands map to a method name through operationOf.
      if (commandVisible(command) && dm_.IBConectado()) ExecMethod(activeChild(), data::operationOf(command));
  }
}

void TPrincipalFrm::FecharClick() {
  QMdiSubWindow* current = mdi_->currentSubWindow();
  // With no children, or none current, Fechar asks to close the main window itself, and closeEvent
  // then asks for confirmation.
  if (mdi_->subWindowList().isEmpty() || !current) {
    close();
    return;
  }
  current->close();
  // Clears the first status panel after a child is closed.
  setStatusText(0, "");
}

void TPrincipalFrm::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open when the exit is not confirmed.
  if (app::confirmExit()) event->accept();
  else event->ignore();
}

// ----------------------------------------------------------- child windows

void TPrincipalFrm::subWindowActivated(QMdiSubWindow* window) {
  // Only when no children remain is the last child forgotten and HandleBtn called with an empty
  // value.
  if (!window) {
    if (mdi_->subWindowList().isEmpty()) {
      lastActivated_ = nullptr;
      dm_.HandleBtn({});
    }
    return;  // a modal window is up; the child stays the current one
  }
  // Returning to the same child, for example after a modal closes, does not rerun FormActivate.
  if (window == lastActivated_) return;
  lastActivated_ = window;
  ExecMethod(window->widget(), "FormActivate");
}

QWidget* TPrincipalFrm::childWindow(const QString& name) const {
  auto it = children_.find(name.toLower());
  // The QPointer turns null once the subwindow deletes itself on close, so a closed child reads as
  // nullptr even though its entry remains.
  return it != children_.end() && it->second ? it->second->widget() : nullptr;
}

// Returns true when the child was already open and has been activated, and false when it was just
// created or the catalogue has no factory for it. *window receives the child, or nullptr on that
// last case.
bool TPrincipalFrm::AddAChild(const QString& name, QWidget** window) {
  ui::BusyCursor busy;
  auto it = children_.find(name.toLower());
  if (it != children_.end() && it->second && it->second->widget()) {
    QMdiSubWindow* open = it->second;
    mdi_->setActiveSubWindow(open);
    QWidget* child = open->widget();
    // Focus is given only when the child can take it.
    if (child->isEnabled() && child->isVisible() && child->focusPolicy() != Qt::NoFocus) child->setFocus();
    if (window) *window = child;
    return true;
  }
  const ChildFactory* factory = findChildWindow(name);
  if (window) *window = nullptr;
  if (!factory) return false;
  setPaintingFrozen(true);
  QWidget* child = nullptr;
  // If the factory throws, painting is unfrozen before the exception goes on, so the window never
  // stays frozen.
  try {
    child = (*factory)(*this);
  } catch (...) {
    setPaintingFrozen(false);
    throw;
  }
  // Read before addSubWindow changes the child's size. WA_Resized tells whether the child set its
  // own size.
  const bool sized = child->testAttribute(Qt::WA_Resized);
  const QSize wanted = child->size();
  QMdiSubWindow* sub = mdi_->addSubWindow(child);
  // Both the frame and the child delete themselves on close, which nulls the children_ entry.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  child->setAttribute(Qt::WA_DeleteOnClose);
  // Overwrites any stale null entry under the same name.
  children_[name.toLower()] = sub;
  setPaintingFrozen(false);
  if (child->minimumSize() == child->maximumSize())  // a window of a fixed size offers no maximise
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  sub->show();
  // Over a maximised window a new one comes up maximised; sized, it would
  // stay flagged so at its own size, its entries clipped or short of the area.
  if (!sub->isMaximized()) {
    // Adds the frame around the child. For example, with wanted 600x400, sub 620x440 and child
    // 600x410, the frame is 20x30 and the sub becomes 620x430.
    if (sized) sub->resize(wanted + (sub->size() - child->size()));  // the size the window asked for
    fitIntoArea(sub);
  }
  mdi_->setActiveSubWindow(sub);
  if (window) *window = child;
  return false;
}

// The work area shrunk (the window restored or moved to a smaller screen):
// the child windows come back whole inside it.
bool TPrincipalFrm::eventFilter(QObject* watched, QEvent* event) {
  // Only resizes of the viewport are handled, and maximised or minimised children are left to the
  // area.
  if (watched == mdi_->viewport() && event->type() == QEvent::Resize)
    for (QMdiSubWindow* sub : mdi_->subWindowList())
      if (!sub->isMaximized() && !sub->isMinimized()) fitIntoArea(sub);
  // Never consumes the event.
  return QMainWindow::eventFilter(watched, event);
}

// A child opens whole inside the main area: no larger than the area, and
// moved in from the right and bottom edges.
void TPrincipalFrm::fitIntoArea(QMdiSubWindow* sub) const {
  const QSize area = mdi_->viewport()->size();
  // Example: with an area of 800x600, a sub of 1000x500 and a minimum hint of 300x200, the sub is
  // bounded to 800x500 and stays there. The minimum hint is itself capped by the area, so the
  // result never exceeds it.
  const QSize size = sub->size().boundedTo(area).expandedTo(sub->minimumSizeHint().boundedTo(area));
  sub->resize(size);
  // std::max keeps clamp's upper bound at zero or more. For example, with an area width of 800, a
  // sub width of 800 and x at 120, x becomes 0.
  const QPoint at(std::clamp(sub->x(), 0, std::max(0, area.width() - sub->width())),
                  std::clamp(sub->y(), 0, std::max(0, area.height() - sub->height())));
  sub->move(at);
}

// --------------------------------------------------------------- the menus

QAction* TPrincipalFrm::menuAction(const QString& menuItemName) const {
  // The lookup ignores case. Items not built in buildMenus give nullptr.
  auto it = items_.find(menuItemName.toLower());
  return it == items_.end() ? nullptr : it->second;
}

bool TPrincipalFrm::menuItemVisible(const QString& menuItemName) const {
  if (QAction* action = menuAction(menuItemName)) return action->isVisible();
  // A submenu ("ModuloSIntegraMnu") counts when it holds an item.
  auto* menu = menuBar()->findChild<QMenu*>(menuItemName);
  return menu && menu->menuAction()->isVisible();
}

void TPrincipalFrm::clickMenuItem(const QString& menuItemName) {
  // Triggering runs openItem through the action's connection. Unknown names do nothing.
  if (QAction* action = menuAction(menuItemName)) action->trigger();
}

void TPrincipalFrm::showModal(QDialog* dialog, bool disableMain) {
  // The guard turns null if the dialog deletes itself during exec.
  QPointer<QDialog> guard(dialog);
  // A dialog without a parent is centred on this window's frame. A parented one keeps its own
  // placement.
  if (!dialog->parentWidget()) {  // a dialog of its own opens over this window, on its screen
    dialog->setScreen(screen());
    dialog->adjustSize();
    QRect place(QPoint(0, 0), dialog->size());
    place.moveCenter(frameGeometry().center());
    dialog->move(place.topLeft());
  }
  // The main window stays disabled for as long as exec runs.
  if (disableMain) setEnabled(false);
  dialog->exec();
  if (disableMain) setEnabled(true);
  if (guard && !guard->testAttribute(Qt::WA_DeleteOnClose)) delete guard;  // the about box frees itself
}

void TPrincipalFrm::openItem(const QString& name) {
  const MenuItem* item = findMenuItem(name);
  // Names not in the table are ignored.
  if (!item) return;
  switch (item->opens) {
    case MenuItem::Opens::Child:
      AddAChild(item->name);
      return;
    case MenuItem::Opens::Modal:
      // Runs the catalogue's action with this window as context. Items flagged disablesMainWindow,
      // such as GerarSIntegraMnu, disable the window around the call.
      if (const MenuAction* action = findMenuAction(item->name)) {
        if (item->disablesMainWindow) setEnabled(false);
        (*action)(*this);
        if (item->disablesMainWindow) setEnabled(true);
      }
      return;
    case MenuItem::Opens::Own:
      break;
  }
  // These comparisons are exact. The table names reach here unchanged from the menu and tool bar
  // connections.
  if (name == "ConfigMnu") {
    showModal(new widgets::TConfigFrm(dm_, {settingsPolicy()}), true);
  } else if (name == "SobreoSoftware1") {
    showModal(new app::TSobreFrm(), true);
  } else if (name == "CalculadoraMnu") {
    // The calculator gets this window as parent, so showModal does not move it, and the main
    // window stays enabled.
    showModal(new widgets::TCalculadoraFrm(this), false);
  } else if (name == "TpicosdaAjuda1") {
    ExecHelpFile();
  } else if (name == "Sair1") {
    close();
  }
}

}  // namespace vexo::retaguarda
