#pragma once
// The back office's main menu as data: which item sits in which submenu,
// its caption and key, and what it opens.
#include <QKeySequence>
#include <QString>
#include <vector>

namespace vexo::retaguarda {

struct Submenu {
  QString name;     // "ModuloCadastroMnu"
  QString parent;   // empty for a top-level menu
  QString caption;  // "&Programa"
};

struct MenuItem {
  enum class Opens {
    Child,  // a child window from the catalogue
    Modal,  // a modal window of a later module, through the catalogue's menu action
    Own,    // the main window's own handler (settings, exit, calculator, help, about)
  };
  QString name;     // "BombaMnu"
  QString submenu;  // "ModuloCadastro"
  QString caption;  // "Bomba"
  QKeySequence key;
  Opens opens;
  bool disablesMainWindow = false;  // the main window is disabled while it shows
};

const std::vector<Submenu>& submenus();
const std::vector<MenuItem>& menuItems();
const MenuItem* findMenuItem(const QString& name);

// The tool bar's two drop-down buttons: the item a click opens and the items
// of the drop-down list (an empty name is a separator), with their captions.
struct DropDownEntry {
  QString item;
  QString caption;
};
struct DropDownButton {
  QString item;
  QString caption;
  std::vector<DropDownEntry> entries;
};
const std::vector<DropDownButton>& toolBarButtons();

}  // namespace vexo::retaguarda
