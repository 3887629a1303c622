#pragma once
// Entry controls of the back office and the island turn aqua (red 0, green
// 255, blue 255) while they have the focus, and back to the window colour
// when they lose it.
#include <QColor>
#include <QWidget>

namespace vexo::app {

inline QColor focusColour() { return QColor(0, 255, 255); }

// Gives Entry (an edit, a combo box, a grid) the focus colour.
void paintFocus(QWidget* entry);

// Widget and its children keep their normal colours while disabled: what a
// screen shows but takes no input on (the island's sale list and total while
// the payment is asked) stays readable instead of greyed out.
void keepColoursWhenDisabled(QWidget* widget);

}  // namespace vexo::app
