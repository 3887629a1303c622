/*
 * Watches a date picker's keys and drops a separator typed right after a digit when the picker has
 * already moved from that digit's section, so the separator does not skip a part.
 */
#include "shared/widgets/date_typing.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>

namespace vexo::widgets {
namespace {

class WholeDateTyping : public QObject {
 public:
  explicit WholeDateTyping(QDateTimeEdit* picker) : QObject(picker), picker_(picker) {}

  bool eventFilter(QObject*, QEvent* event) override {
    // Each new focus starts clean, so a separator typed first is never dropped.
    if (event->type() == QEvent::FocusIn) digitMoved_ = false;
    if (event->type() != QEvent::KeyPress) return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    const bool digit = text.size() == 1 && text[0].isDigit();
    const bool separator = text.size() == 1 && QStringLiteral("/.-:").contains(text[0]);
    // "10" then "/" gives a dropped "/", the picker having moved from day to month; "1" then "/"
    // keeps the "/", the picker still on the day.
    if (separator && digitMoved_ && picker_->currentSection() != sectionOfDigit_) {
      digitMoved_ = false;
      return true;  // the picker already moved on
    }
    // Any non-digit key clears the flag, so only the key right after a digit can be dropped.
    digitMoved_ = digit;
    if (digit) sectionOfDigit_ = picker_->currentSection();
    return false;
  }

 private:
  QDateTimeEdit* picker_;
  QDateTimeEdit::Section sectionOfDigit_ = QDateTimeEdit::NoSection;
  bool digitMoved_ = false;
};

}  // namespace

// The filter is the picker's child and is deleted with it.
void typeWholeDates(QDateTimeEdit* picker) { picker->installEventFilter(new WholeDateTyping(picker)); }

}  // namespace vexo::widgets
