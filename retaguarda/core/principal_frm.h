#pragma once
// TPrincipalFrm: the back office's main window. An MDI parent whose children
// are the registration and listing windows; a column of side buttons (each
// mirrored by a key) calls the active child's published operations by name;
// the menus open the windows of the catalogue.
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QToolButton>
#include <map>

#include "retaguarda/core/child_catalog.h"
#include "shared/data/command_host.h"
#include "shared/data/data_module.h"

class QMdiSubWindow;
class QShortcut;

namespace vexo::retaguarda {

class TPrincipalFrm : public QMainWindow, public data::CommandHost, public ChildContext {
  Q_OBJECT
 public:
  // The search window and the picker are given once they exist (they are
  // created after the main window).
  explicit TPrincipalFrm(data::TDM1& dm, QWidget* parent = nullptr);
  ~TPrincipalFrm() override;

  void setSearchWindows(search::TConsultaGeralListFrm* search, search::TSelectFrm* picker);

  // --- CommandHost (the data module's view of the window)
  QObject* activeChild() const override;
  void setCommandVisible(data::Command command, bool visible) override;
  void setSeparatorVisible(bool visible) override;
  void setStatusText(int panel, const QString& text) override;
  void setPaintingFrozen(bool frozen) override;

  // --- ChildContext (what child windows get)
  data::TDM1& DM1() override { return dm_; }
  search::TConsultaGeralListFrm& ConsultaGeralListFrm() override;
  search::TSelectFrm& SelectFrm() override;
  QWidget* mainWindow() override { return this; }
  QString LogoLabel() const override { return logoLabel_->text(); }
  QString mainTitle() const override { return windowTitle(); }
  int TempoDigitacao() const override { return tempoDigitacao_; }
  QString und_default() const override { return undDefault_; }
  void clickCommand(data::Command command) override { runCommand(command); }
  bool menuItemVisible(const QString& menuItemName) const override;
  void clickMenuItem(const QString& menuItemName) override;
  bool AddAChild(const QString& name, QWidget** window = nullptr) override;

  // --- for tests and the start-up
  bool commandVisible(data::Command command) const;
  bool separatorVisible() const { return separator_->isVisible(); }
  QString statusText(int panel) const;
  QAction* menuAction(const QString& menuItemName) const;
  QToolButton* sideButton(data::Command command) const;
  QToolButton* fecharButton() const { return fechar_; }
  QMdiArea* mdiArea() const { return mdi_; }
  QWidget* childWindow(const QString& name) const;
  bool hasBackground() const { return hasBackground_; }

 public slots:
  // Reads [IBDB] TempoDigitacao and [PRODUTO] und_default.
  void LoadDefaultIniVars();
  void FecharClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();
  void buildToolBar();
  void buildSideButtons();
  void buildStatusBar();
  void loadBackground();
  void runCommand(data::Command command);
  void openItem(const QString& name);
  void showModal(QDialog* dialog, bool disableMain);
  void subWindowActivated(QMdiSubWindow* window);
  void fitIntoArea(QMdiSubWindow* sub) const;

  data::TDM1& dm_;
  search::TConsultaGeralListFrm* search_ = nullptr;
  search::TSelectFrm* picker_ = nullptr;
  QMdiArea* mdi_;
  QLabel* logoLabel_;
  QLabel* panels_[3];
  std::map<data::Command, QToolButton*> buttons_;
  std::map<data::Command, QAction*> mirrors_;
  QToolButton* fechar_;
  QAction* fecharMirror_;
  QAction* separator_;
  std::map<QString, QAction*> items_;                    // menu items by lower-case name
  std::map<QString, QPointer<QMdiSubWindow>> children_;  // open child windows by lower-case name
  QPointer<QMdiSubWindow> lastActivated_;
  int tempoDigitacao_ = 500;
  QString undDefault_ = "Un";
  bool hasBackground_ = false;
};

}  // namespace vexo::retaguarda
