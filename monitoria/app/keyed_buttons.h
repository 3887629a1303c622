#pragma once
// The monitor's windows answer function keys with their buttons.
#include <QKeyEvent>
#include <QPushButton>
#include <utility>

namespace vexo::monitoria {

using KeyedButtons = std::initializer_list<std::pair<int, QPushButton*>>;

// Clicks the button bound to the event's key (when it is enabled); false
// when no button is bound to that key.
inline bool clickKeyedButton(QKeyEvent* event, KeyedButtons buttons) {
  for (auto [key, button] : buttons) {
    if (key != event->key()) continue;
    if (button->isEnabled()) button->click();
    return true;
  }
  return false;
}

}  // namespace vexo::monitoria
