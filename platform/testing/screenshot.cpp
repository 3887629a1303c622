#include "platform/testing/screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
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

// The widest line of a text as drawn, a mnemonic's '&' not drawn.
int textWidth(const QFontMetrics& metrics, QString text) {
  text.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QChar('&'));
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// A plain-text label drawn narrower than its text shows only part of it
// (the rest is cut at the label's edge); a wrapped one shorter than its
// lines need loses its last lines.
void expectLabelWhole(const QLabel* label) {
  const QString text = label->text();
  if (text.isEmpty() || label->textFormat() == Qt::RichText ||
      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
    return;
  const QRect room =
      label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
  if (label->wordWrap()) {
    const int needed = label->heightForWidth(label->width());
    EXPECT_LE(needed, label->height()) << nameOf(label) << " \"" << text.toStdString() << "\" needs " << needed
                                       << " px of height, has " << label->height();
    return;
  }
  const int indent = std::max(0, label->indent());
  const int width = textWidth(label->fontMetrics(), text);
  EXPECT_LE(width + indent, room.width())
      << nameOf(label) << " \"" << text.toStdString() << "\" is " << width << " px wide, its room " << room.width();
}

// A column title wider than its column is elided ("Data Garan…").
void expectColumnTitlesWhole(const QHeaderView* header) {
  if (header->orientation() != Qt::Horizontal || !header->model()) return;
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int section = 0; section < header->count(); ++section) {
    if (header->isSectionHidden(section)) continue;
    const QString title = header->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    if (title.isEmpty()) continue;
    QFont font = header->font();
    const QVariant own = header->model()->headerData(section, Qt::Horizontal, Qt::FontRole);
    if (own.canConvert<QFont>()) font = qvariant_cast<QFont>(own).resolve(font);
    // The style draws the title of a column the selection takes in bold.
    if (header->highlightSections()) font.setBold(true);
    int needed = textWidth(QFontMetrics(font), title) + 2 * margin;
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
      needed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    EXPECT_LE(needed, header->sectionSize(section))
        << nameOf(header) << " column " << section << " \"" << title.toStdString() << "\" needs " << needed
        << " px, has " << header->sectionSize(section);
  }
}

// A read-only entry narrower than the figure or text it shows cuts it
// ("99,8("); one that takes typing scrolls its text under the caret.
void expectEntryTextWhole(const QLineEdit* entry) {
  const QString shown = entry->displayText();
  if (shown.isEmpty() || !entry->isReadOnly()) return;
  const QMargins margins = entry->textMargins();
  const int frame = entry->hasFrame() ? entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, entry) : 0;
  const int room = entry->contentsRect().width() - margins.left() - margins.right() - 2 * frame - 4;
  const int width = entry->fontMetrics().horizontalAdvance(shown);
  EXPECT_LE(width, room) << nameOf(entry) << " \"" << shown.toStdString() << "\" is " << width << " px wide, its room "
                         << room;
}

// A button narrower than its caption and icon cuts the caption.
void expectButtonTextWhole(const QAbstractButton* button) {
  if (button->text().isEmpty()) return;
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
  else if (qobject_cast<const QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
  else if (!qobject_cast<const QPushButton*>(button)) return;  // tool buttons show icons
  const int room = button->style()->subElementRect(contents, &option, button).width();
  int needed = textWidth(button->fontMetrics(), button->text());
  if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
  EXPECT_LE(needed, room) << nameOf(button) << " \"" << button->text().toStdString() << "\" needs " << needed
                          << " px, has " << room;
}

// Every text the window shows whole: labels, column titles, captions and
// the figures of its entries.
void expectNoTextCut(QWidget* window) {
  QList<QWidget*> shown = window->findChildren<QWidget*>();
  shown.prepend(window);
  for (QWidget* widget : shown) {
    if (widget != window && !widget->isVisibleTo(window)) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) expectLabelWhole(label);
    else if (auto* header = qobject_cast<QHeaderView*>(widget)) expectColumnTitlesWhole(header);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget)) expectButtonTextWhole(button);
    else if (auto* entry = qobject_cast<QLineEdit*>(widget)) expectEntryTextWhole(entry);
  }
}

// Where a window that wants more than it has wants it: the innermost
// control (shown or on a page not turned to) that wants more than the
// window has, for the failure's text.
std::string widestInside(QWidget* window) {
  QWidget* widest = nullptr;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    const QSize wanted = child->minimumSizeHint().expandedTo(child->minimumSize());
    if (wanted.width() <= window->width() && wanted.height() <= window->height()) continue;
    if (!widest || widest->isAncestorOf(child)) widest = child;
  }
  if (!widest) return {};
  const QSize wanted = widest->minimumSizeHint().expandedTo(widest->minimumSize());
  return " (" + nameOf(widest) + " wants " + std::to_string(wanted.width()) + "x" + std::to_string(wanted.height()) +
         ")";
}

}  // namespace

QScreen* screenOfSize(const QSize& size) {
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->geometry().size() == size) return screen;
  return nullptr;
}

QScreen* stationScreen() { return screenOfSize(kStationScreen); }

void showOnStationScreen(QWidget* window, bool maximised) { showOnScreen(window, kStationScreen, maximised); }

void showOnScreen(QWidget* window, const QSize& size, bool maximised) {
  QScreen* screen = screenOfSize(size);
  ASSERT_TRUE(screen) << "no " << size.width() << "x" << size.height() << " screen";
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
  return checkScreenshotOn(window, kStationScreen, name);
}

QImage checkScreenshotOn(QWidget* window, const QSize& screenSize, const QString& name) {
  QApplication::processEvents();
  QWidget* topLevel = window->window();
  const QScreen* screen = topLevel->screen();
  EXPECT_TRUE(screen && screen->geometry().size() == screenSize)
      << name.toStdString() << " is not on the " << screenSize.width() << "x" << screenSize.height() << " screen";
  if (screen) {
    const QSize room = screen->availableGeometry().size();
    const QSize size = topLevel->frameGeometry().size();
    EXPECT_TRUE(size.width() <= room.width() && size.height() <= room.height())
        << nameOf(topLevel) << " is " << size.width() << "x" << size.height() << ", larger than the screen's "
        << room.width() << "x" << room.height();
  }
  // A window held smaller than its layout wants lays its controls over
  // one another; so does a child window in its workspace.
  QList<QWidget*> windows{topLevel};
  for (QMdiSubWindow* frame : topLevel->findChildren<QMdiSubWindow*>())
    if (frame->isVisibleTo(topLevel)) windows << frame;
  for (QWidget* shown : windows) {
    const QSize wanted = shown->minimumSizeHint().expandedTo(shown->minimumSize());
    EXPECT_TRUE(shown->width() >= wanted.width() && shown->height() >= wanted.height())
        << nameOf(shown) << " is " << shown->width() << "x" << shown->height() << ", its controls want "
        << wanted.width() << "x" << wanted.height() << widestInside(shown);
  }
  expectNoControlCut(topLevel);
  return checkScreenshot(window, name);
}

void checkOnBackOfficeScreens(QWidget* topLevel, const std::function<QWidget*()>& shown, const QString& name) {
  for (const QSize& size : kBackOfficeScreens) {
    const QString suffix = QString("-%1x%2").arg(size.width()).arg(size.height());
    SCOPED_TRACE((name + suffix).toStdString());
    showOnScreen(topLevel, size, true);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();  // the layouts follow the new size
    QWidget* window = shown();
    ASSERT_TRUE(window) << name.toStdString();
    checkScreenshotOn(window, size, name + suffix);
  }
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
  expectNoTextCut(window);
  const QImage picture = window->grab().toImage();
  EXPECT_EQ(picture.size(), window->size()) << name.toStdString();
  EXPECT_GT(sampledColours(picture), 8) << name.toStdString() << " looks blank";
  const QString file = QDir(screenshotFolder()).filePath(name + ".png");
  EXPECT_TRUE(picture.save(file)) << file.toStdString();
  return picture;
}

}  // namespace vexo::testing
