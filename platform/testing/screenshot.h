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
//
// On the smallest screen a station has (1024 x 768, the forecourt's):
//
//   showOnStationScreen(&window, true);           // maximised there
//   checkStationScreenshot(&window, "MonitoriaFrm-1024x768");
//
// checks besides that the window fits that screen and that every control it
// shows lies whole inside it (inside each box that holds it, a scrolled
// area's content apart), so none is cut.
#include <QImage>
#include <QString>

class QScreen;
class QWidget;

namespace vexo::testing {

// VEXO_SCREENSHOT_DIR, or the build tree's screenshots/ (made when missing).
QString screenshotFolder();

// The checks above as test failures; returns the picture.
QImage checkScreenshot(QWidget* window, const QString& name);

// The 1024 x 768 screen the window tests have beside the desktop one; null
// where the platform gives none.
QScreen* stationScreen();
// Puts the window on that screen (its top left corner, or maximised) and shows it.
void showOnStationScreen(QWidget* window, bool maximised);
QImage checkStationScreenshot(QWidget* window, const QString& name);

// The distinct colours of a picture, sampled every third pixel.
int sampledColours(const QImage& picture);

}  // namespace vexo::testing
