#pragma once
// Pictures of windows as a user sees them, checked and kept:
//
//   window.show();
//   checkScreenshot(&window, "TConfigFrm");
//
// checks that the window lies inside the screen (child windows and a
// sub-window: inside their workspace), that no visible control has zero size and that the picture is
// not blank, that no label, column title or button shows its text cut
// (wider than its room), then saves it as <name>.png in screenshotFolder() for a person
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
// area's content apart), so none is cut, and that no window or dialog is
// larger than the screen.
//
// The back office runs on the desktops a station has, down to 1024 x 768
// and 1280 x 800: checkOnBackOfficeScreens() maximises its main window on
// each and judges what it shows there as <name>-<width>x<height>.png.
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>

class QScreen;
class QWidget;

namespace vexo::testing {

// VEXO_SCREENSHOT_DIR, or the build tree's screenshots/ (made when missing).
QString screenshotFolder();

// The checks above as test failures; returns the picture.
QImage checkScreenshot(QWidget* window, const QString& name);

inline const QSize kStationScreen{1024, 768};
inline const QList<QSize> kBackOfficeScreens{{1024, 768}, {1280, 800}};

// The window tests' screen of that size; null where the platform gives none.
QScreen* screenOfSize(const QSize& size);
void showOnScreen(QWidget* window, const QSize& size, bool maximised);
// checkStationScreenshot()'s checks on the screen of that size.
QImage checkScreenshotOn(QWidget* window, const QSize& screenSize, const QString& name);
// Shows topLevel maximised on each back-office screen in turn and judges
// the window shown() gives there (looked up again after the move).
void checkOnBackOfficeScreens(QWidget* topLevel, const std::function<QWidget*()>& shown, const QString& name);

// The 1024 x 768 screen the window tests have beside the desktop one; null
// where the platform gives none.
QScreen* stationScreen();
// Puts the window on that screen (its top left corner, or maximised) and shows it.
void showOnStationScreen(QWidget* window, bool maximised);
QImage checkStationScreenshot(QWidget* window, const QString& name);

// The distinct colours of a picture, sampled every third pixel.
int sampledColours(const QImage& picture);

}  // namespace vexo::testing
