#pragma once
// The catalogue of the back office's windows that the main window opens from
// its menus. Each module registers a factory for the menu item that opens its
// window ("BombaMnu", "CadCliMnu", ...; the names of the main menu); a menu
// item without a registered window is left out of the menus, so no item ever
// opens an empty window. A window that no menu item opens (the contact
// window, opened from the customer window) registers under its class name
// ("TContatoCadFrm") and is opened with ChildContext::AddAChild.
//
// Target: vexo_child_catalog (links vexo_data and vexo_search).
//
// A child window is a QWidget; the main window puts it into an MDI sub-window
// that is deleted when it closes. The child's own closeEvent decides whether
// it may close (TDM1::CanCloseFrm). Each time it becomes the active child the
// main window calls its published FormActivate (a public slot, if it has one),
// and the side buttons call its published New, Save, EditCancel, Del,
// Consulta, Gerar, Imprimir and Limpar (ExecMethod: case-insensitive, base
// classes included).
#include <QString>
#include <QStringList>
#include <functional>

#include "shared/data/command_host.h"

class QLabel;
class QWidget;

namespace vexo::data {
class TDM1;
}
namespace vexo::search {
class TConsultaGeralListFrm;  // shared/search/consulta_geral.h
class TSelectFrm;             // shared/search/select_frm.h
}  // namespace vexo::search

namespace vexo::retaguarda {

// What a child window gets of the program. The main window (TPrincipalFrm)
// is the one implementation in the program; tests may give their own.
class ChildContext {
 public:
  virtual ~ChildContext() = default;

  virtual data::TDM1& DM1() = 0;
  // The generic search window and the customer picker, one of each for the run.
  virtual search::TConsultaGeralListFrm& ConsultaGeralListFrm() = 0;
  virtual search::TSelectFrm& SelectFrm() = 0;

  // The main window: owner of the modal windows a child opens.
  virtual QWidget* mainWindow() = 0;
  // The caption of the main window's LogoLabel: the station's name in the
  // titles of listings and printouts.
  virtual QString LogoLabel() const = 0;
  // The main window's caption (the mandatory-field log line names it).
  virtual QString mainTitle() const = 0;
  // [IBDB] TempoDigitacao: the typing delay of incremental searches, in ms.
  virtual int TempoDigitacao() const = 0;
  // [PRODUTO] und_default: the unit of a new product.
  virtual QString und_default() const = 0;

  // Clicks a side button from code (INSERIR, SALVAR, ...): the same as a
  // click, so it acts only while the button is visible and the database answers.
  virtual void clickCommand(data::Command command) = 0;
  // The main menu's items by name: whether one is there and visible, and a click on it.
  virtual bool menuItemVisible(const QString& menuItemName) const = 0;
  virtual void clickMenuItem(const QString& menuItemName) = 0;
  // Opens the registered window Name once. When it is open already it comes
  // to the front and takes the focus, and the result is true; otherwise it is
  // created (false). Window, when given, receives the window (null when
  // nothing is registered under Name).
  virtual bool AddAChild(const QString& name, QWidget** window = nullptr) = 0;

  // The look of labels. Marks the label of an unfilled mandatory field (red,
  // bold; it stops acting as a hyperlink under the mouse).
  static void CamposNaoPreenchidos(QLabel* label);
  // Restores a label (window-text colour, no style).
  static void CamposPreenchidos(QLabel* label);
  // A link label under the mouse (blue, underlined) and after it (restored).
  static void Hyperlink_On(QWidget* sender);
  static void Hyperlink_Off(QWidget* sender);

  // Makes Label a link to another registration: while the menu item is
  // visible it is underlined blue under the mouse, and a click clicks the
  // item and then runs AfterClick (moving the other window to a row, say).
  void linkToMenuItem(QLabel* label, const QString& menuItemName, std::function<void()> afterClick = {});
};

// Creates the window; the main window owns it from then on.
using ChildFactory = std::function<QWidget*(ChildContext&)>;
// A menu item that shows a modal window of a later module (the SINTEGRA file,
// the invoice layout): the action creates it, shows it and frees it.
using MenuAction = std::function<void(ChildContext&)>;

// Registers (or replaces) the window that Name opens as a child.
void registerChildWindow(const QString& menuItemName, ChildFactory factory);
// Registers (or replaces) the modal action of a menu item.
void registerMenuAction(const QString& menuItemName, MenuAction action);

// Look-ups, case-insensitive; null when nothing is registered.
const ChildFactory* findChildWindow(const QString& name);
const MenuAction* findMenuAction(const QString& name);
// Forgets every registration (tests).
void clearChildCatalog();

}  // namespace vexo::retaguarda
