#include "platform/testing/screenshot.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSet>
#include <QWidget>

namespace vexo::testing {

namespace {

std::string describe(const QRect& r) {
  return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

std::string nameOf(const QWidget* widget) {
  const QString name = widget->objectName();
  return (QString(widget->metaObject()->className()) + (name.isEmpty() ? "" : " " + name)).toStdString();
}

void expectInsideTheWorkspace(QMdiSubWindow* frame) {
  if (!frame->mdiArea()) return;
  const QRect area = frame->mdiArea()->viewport()->rect();
  EXPECT_TRUE(area.contains(frame->geometry()))
      << nameOf(frame->widget() ? frame->widget() : frame) << " at " << describe(frame->geometry())
      << " leaves its workspace " << describe(area);
}

// The window inside the screen, and each child window shown (the window
// itself, when it is one) inside its workspace.
void expectInsideItsPlace(QWidget* window) {
  if (auto* frame = qobject_cast<QMdiSubWindow*>(window)) expectInsideTheWorkspace(frame);
  for (QMdiSubWindow* frame : window->findChildren<QMdiSubWindow*>())
    if (frame->isVisibleTo(window)) expectInsideTheWorkspace(frame);
  QWidget* topLevel = window->window();
  const QScreen* screen = topLevel->screen();
  ASSERT_TRUE(screen);
  const QRect available = screen->availableGeometry();
  EXPECT_TRUE(available.contains(topLevel->frameGeometry()))
      << nameOf(topLevel) << " at " << describe(topLevel->frameGeometry()) << " leaves the screen "
      << describe(available);
}

// Qt's own inner parts (scroll area corners, the corner button of a table,
// the header of a table without columns) are not the window's controls.
bool isQtInternal(const QWidget* widget) {
  if (widget->objectName().startsWith(QLatin1String("qt_"))) return true;
  if (qstrcmp(widget->metaObject()->className(), "QTableCornerButton") == 0) return true;
  const auto* header = qobject_cast<const QHeaderView*>(widget);
  return header && header->count() == 0;
}

void expectNoEmptyControl(QWidget* window) {
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (!child->isVisibleTo(window) || isQtInternal(child)) continue;
    EXPECT_FALSE(child->width() <= 0 || child->height() <= 0)
        << nameOf(child) << " is shown with no size (" << child->width() << "x" << child->height() << ")";
  }
}

// A control is cut when part of it lies outside the window or outside a
// widget that holds it; what lies in a scrolled area's viewport scrolls into
// sight, so only the area itself must lie inside.
void expectNoControlCut(QWidget* window) {
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (!child->isVisibleTo(window) || isQtInternal(child) || child->isWindow()) continue;
    for (QWidget* holder = child->parentWidget(); holder; holder = holder->parentWidget()) {
      const QRect rect(child->mapTo(holder, QPoint(0, 0)), child->size());
      auto* area = qobject_cast<QAbstractScrollArea*>(holder->parentWidget());
      if (area && area->viewport() == holder) break;
      EXPECT_TRUE(holder->rect().contains(rect)) << nameOf(child) << " at " << describe(rect) << " is cut by "
                                                 << nameOf(holder) << " of " << describe(holder->rect());
      if (holder == window) break;
    }
  }
}

}  // namespace

QScreen* stationScreen() {
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->geometry().size() == QSize(1024, 768)) return screen;
  return nullptr;
}

void showOnStationScreen(QWidget* window, bool maximised) {
  QScreen* screen = stationScreen();
  ASSERT_TRUE(screen) << "no 1024x768 screen";
  window->setScreen(screen);
  window->move(screen->availableGeometry().topLeft());
  if (maximised) {
    window->setGeometry(screen->availableGeometry());  // where no window manager maximises
    window->showMaximized();
  } else {
    window->show();
  }
}

QImage checkStationScreenshot(QWidget* window, const QString& name) {
  QApplication::processEvents();
  const QScreen* screen = window->window()->screen();
  EXPECT_TRUE(screen && screen->geometry().size() == QSize(1024, 768))
      << name.toStdString() << " is not on the 1024x768 screen";
  // A window held smaller than its layout wants lays its controls over
  // one another.
  QWidget* topLevel = window->window();
  const QSize wanted = topLevel->minimumSizeHint().expandedTo(topLevel->minimumSize());
  EXPECT_TRUE(topLevel->width() >= wanted.width() && topLevel->height() >= wanted.height())
      << nameOf(topLevel) << " is " << topLevel->width() << "x" << topLevel->height() << ", its controls want "
      << wanted.width() << "x" << wanted.height();
  expectNoControlCut(topLevel);
  return checkScreenshot(window, name);
}

QString screenshotFolder() {
  QString folder = qEnvironmentVariable("VEXO_SCREENSHOT_DIR");
  if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath() + "/../screenshots";
  QDir().mkpath(folder);
  return QDir(folder).absolutePath();
}

int sampledColours(const QImage& picture) {
  QSet<QRgb> seen;
  for (int y = 0; y < picture.height(); y += 3)
    for (int x = 0; x < picture.width(); x += 3) seen.insert(picture.pixel(x, y));
  return int(seen.size());
}

QImage checkScreenshot(QWidget* window, const QString& name) {
  QApplication::processEvents();  // the layout settles before it is judged
  EXPECT_TRUE(window->isVisible()) << name.toStdString() << " is not shown";
  expectInsideItsPlace(window);
  expectNoEmptyControl(window);
  const QImage picture = window->grab().toImage();
  EXPECT_EQ(picture.size(), window->size()) << name.toStdString();
  EXPECT_GT(sampledColours(picture), 8) << name.toStdString() << " looks blank";
  const QString file = QDir(screenshotFolder()).filePath(name + ".png");
  EXPECT_TRUE(picture.save(file)) << file.toStdString();
  return picture;
}

}  // namespace vexo::testing
