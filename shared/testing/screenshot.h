#pragma once
// Pictures of windows as a user sees them, checked and kept:
//
//   window.show();
//   checkScreenshot(&window, "TConfigFrm");
//
// checks that the window lies inside the screen (child windows and a
// sub-window: inside their workspace), that no visible control has zero size and that the picture is
// not blank, then saves it as <name>.png in screenshotFolder() for a person
// to look at. Tests that call it are named *Screenshot* and carry the
// `screenshot` label.
#include <QImage>
#include <QString>

class QWidget;

namespace vexo::testing {

// VEXO_SCREENSHOT_DIR, or the build tree's screenshots/ (made when missing).
QString screenshotFolder();

// The checks above as test failures; returns the picture.
QImage checkScreenshot(QWidget* window, const QString& name);

// The distinct colours of a picture, sampled every third pixel.
int sampledColours(const QImage& picture);

}  // namespace vexo::testing
