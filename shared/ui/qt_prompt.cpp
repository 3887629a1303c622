/*
 * Shows the Prompt calls as Qt modal boxes and file dialogs over the active window. Each box first
 * puts an arrow over any busy cursor and restores the cursor on return. ask goes through askUntil,
 * where an optional single-shot timer polls the caller's condition and ends the box with a code
 * that no button uses.
 */
#include "shared/ui/qt_prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

namespace vexo::ui {
namespace {

QMessageBox::Icon toQt(Icon icon) {
  switch (icon) {
    case Icon::Information:
      return QMessageBox::Information;
    case Icon::Warning:
      return QMessageBox::Warning;
    case Icon::Error:
      return QMessageBox::Critical;
    case Icon::Question:
      return QMessageBox::Question;
    case Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toQt(Answer answer) {
  switch (answer) {
    case Answer::Ok:
      return QMessageBox::Ok;
    case Answer::Yes:
      return QMessageBox::Yes;
    case Answer::No:
      return QMessageBox::No;
    case Answer::Cancel:
      return QMessageBox::Cancel;
  }
  return QMessageBox::NoButton;
}

QMessageBox::StandardButtons toQt(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
      return QMessageBox::Ok;
    case Buttons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

// The busy cursor must not hide a box's arrow.
struct CursorPause {
  // Read before the constructor body runs, so only a pause that pushed an arrow over an existing
  // override pops it again.
  bool busy = QApplication::overrideCursor() != nullptr;
  CursorPause() {
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~CursorPause() {
    if (busy) QApplication::restoreOverrideCursor();
  }
};

}  // namespace

void QtPrompt::message(const QString& title, const QString& text, Icon icon) {
  CursorPause pause;
  QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

Answer QtPrompt::ask(const QString& title, const QString& text, Buttons buttons, Answer defaultAnswer, Icon icon) {
  // With no condition askUntil never returns nullopt, so the dereference always finds an answer.
  return *askUntil(title, text, buttons, defaultAnswer, icon, {});
}

std::optional<Answer> QtPrompt::askUntil(const QString& title, const QString& text, Buttons buttons,
                                         Answer defaultAnswer, Icon icon, const std::function<bool()>& settled) {
  CursorPause pause;
  QMessageBox box(toQt(icon), title, text, toQt(buttons), QApplication::activeWindow());
  box.setDefaultButton(toQt(defaultAnswer));
  constexpr int kSettled = -1;  // no button's code
  QTimer check;
  if (settled) {
    check.setSingleShot(true);  // restarted after each look, however long the look takes
    // Each timeout asks once. Either the box ends with kSettled, so exec returns -1, or the timer
    // is restarted for another second.
    QObject::connect(&check, &QTimer::timeout, &box, [&] {
      if (settled()) box.done(kSettled);
      else check.start();
    });
    check.start(1000);
  }
  const int code = box.exec();
  // Without a condition a -1 is not read as settled and falls through to the fallback answer
  // below.
  if (settled && code == kSettled) return std::nullopt;
  switch (code) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::Cancel:
      return Answer::Cancel;
    case QMessageBox::Ok:
      return Answer::Ok;
    default:
      // For any code not mapped above, a Yes/No box answers No and every other set of buttons
      // answers Cancel.
      return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;  // closed by Esc
  }
}

std::optional<QString> QtPrompt::openFile(const QString& title, const QString& startDirectory, const QString& filter) {
  CursorPause pause;
  QString picked = QFileDialog::getOpenFileName(QApplication::activeWindow(), title, startDirectory, filter);
  // getOpenFileName gives an empty name on cancel, which maps to nullopt.
  if (picked.isEmpty()) return std::nullopt;
  return picked;
}

void QtPrompt::setBusy(bool busy) {
  // Overrides stack, so each setBusy(true) needs its own false. A false with no override left does
  // nothing.
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace vexo::ui
