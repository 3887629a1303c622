/*
 * Keeps a registry of child-window factories and modal menu actions for the whole process, keyed
 * by lower-cased menu item name, and gives ChildContext its label helpers. Registration and
 * look-up both lower-case the name, so "BombaMnu" and "bombamnu" share one entry, and a later
 * registration replaces the earlier one. clearChildCatalog empties both maps at once.
 */
#include "retaguarda/core/child_catalog.h"

#include <QLabel>
#include <map>

#include "shared/app/labels.h"

namespace vexo::retaguarda {
namespace {

struct Catalog {
  std::map<QString, ChildFactory> children;  // by lower-case name
  std::map<QString, MenuAction> actions;
};

// Built on first use, so registrations work whatever the order in which source files are
// initialised.
Catalog& catalog() {
  static Catalog instance;
  return instance;
}

template <typename Map>
const typename Map::mapped_type* find(const Map& map, const QString& name) {
  auto it = map.find(name.toLower());
  // The pointer refers into the map's node and stays valid until clearChildCatalog replaces the
  // whole catalog.
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

void registerChildWindow(const QString& menuItemName, ChildFactory factory) {
  catalog().children[menuItemName.toLower()] = std::move(factory);
}

void registerMenuAction(const QString& menuItemName, MenuAction action) {
  catalog().actions[menuItemName.toLower()] = std::move(action);
}

const ChildFactory* findChildWindow(const QString& name) { return find(catalog().children, name); }
const MenuAction* findMenuAction(const QString& name) { return find(catalog().actions, name); }

void clearChildCatalog() { catalog() = {}; }

void ChildContext::CamposNaoPreenchidos(QLabel* label) { app::CamposNaoPreenchidos(label); }
void ChildContext::CamposPreenchidos(QLabel* label) { app::CamposPreenchidos(label); }
void ChildContext::Hyperlink_On(QWidget* sender) { app::Hyperlink_On(sender); }
void ChildContext::Hyperlink_Off(QWidget* sender) { app::Hyperlink_Off(sender); }

// Both lambdas capture this, so the context must outlive the label. The menu item name is copied,
// so the caller's string may go away.
void ChildContext::linkToMenuItem(QLabel* label, const QString& menuItemName, std::function<void()> afterClick) {
  app::makeLinkLabel(
      label, [this, menuItemName] { return menuItemVisible(menuItemName); },
      [this, menuItemName, afterClick = std::move(afterClick)] {
        clickMenuItem(menuItemName);
        // Runs only after clickMenuItem has returned, so any window the click opened is already
        // there.
        if (afterClick) afterClick();
      });
}

}  // namespace vexo::retaguarda
