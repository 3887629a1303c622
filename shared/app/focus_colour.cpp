/*
 * Colours an entry aqua while it has the focus: an event filter owned by the entry swaps its
 * palette on focus-in and puts back the palette captured when the filter was installed on
 * focus-out. The second helper copies the active colour of each listed role into the disabled
 * group.
 */
#include "shared/app/focus_colour.h"

#include <QEvent>

namespace vexo::app {
namespace {

class FocusColourFilter : public QObject {
 public:
  // The palette is captured once, here, so a palette change made to the entry later is undone at
  // its next focus-out.
  explicit FocusColourFilter(QWidget* entry) : QObject(entry), normal_(entry->palette()) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* entry = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn) {
      QPalette pal = normal_;
      pal.setColor(QPalette::Base, focusColour());
      pal.setColor(QPalette::Button, focusColour());
      entry->setPalette(pal);
    } else if (event->type() == QEvent::FocusOut) {
      entry->setPalette(normal_);
    }
    // Returning false lets the entry still handle its own focus events.
    return false;
  }

 private:
  QPalette normal_;
};

}  // namespace

void paintFocus(QWidget* entry) {
  if (entry) entry->installEventFilter(new FocusColourFilter(entry));
}

void keepColoursWhenDisabled(QWidget* widget) {
  QPalette pal = widget->palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Base,
                                   QPalette::Window, QPalette::Button, QPalette::Highlight, QPalette::HighlightedText})
    pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
  widget->setPalette(pal);
}

}  // namespace vexo::app
