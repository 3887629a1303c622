/*
 * A right-aligned line edit holding a Decimal at a fixed number of decimals. Typing parses into
 * the stored value, and focus switches the text between a plain editable number and the display
 * format. An optional range clamps every value read through value().
 */
#include "retaguarda/core/registration/decimal_edit.h"

#include <QKeyEvent>

#include "shared/text/format.h"

namespace vexo::retaguarda {

DecimalEdit::DecimalEdit(int decimals, QString displayFormat, QWidget* parent)
    : QLineEdit(parent), decimals_(decimals), displayFormat_(std::move(displayFormat)), value_(0, decimals) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // textEdited fires only on user edits; empty text stores zero, and unparseable text keeps the
  // previous value but still emits valueEdited.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text.trimmed().isEmpty()) {
      value_ = Decimal(0, decimals_);
    } else if (auto typed = text::parseNumber(text)) {
      value_ = typed->rescaled(decimals_);
    }
    emit valueEdited();
  });
  showText(false);
}

// Clamps, then rescales: with range 0 to 100, 150 reads as 100.
Decimal DecimalEdit::bounded(Decimal value) const {
  if (minimum_ && value < *minimum_) value = *minimum_;
  if (maximum_ && value > *maximum_) value = *maximum_;
  return value.rescaled(decimals_);
}

Decimal DecimalEdit::value() const { return bounded(value_); }

void DecimalEdit::setValue(const Decimal& value) {
  value_ = value.rescaled(decimals_);
  showText(hasFocus());
}

void DecimalEdit::setRange(std::optional<Decimal> minimum, std::optional<Decimal> maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  showText(hasFocus());
}

// Editing shows the plain number ("1234,500"); otherwise the display format.
void DecimalEdit::showText(bool editing) {
  const Decimal v = value();
  // With 3 decimals the editing format is "0.000"; with none it is "0".
  const QString plain = decimals_ > 0 ? "0." + QString(decimals_, '0') : "0";
  setText(text::formatNumber(v, editing ? QStringView(plain) : QStringView(displayFormat_)));
}

void DecimalEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  // Both dot and comma insert a single comma; a second one, or any with zero decimals, is dropped.
  if (typed == "." || typed == ",") {
    if (decimals_ > 0 && !text().contains(',')) {
      QKeyEvent comma(event->type(), Qt::Key_Comma, event->modifiers(), ",");
      QLineEdit::keyPressEvent(&comma);
    }
    return;
  }
  // Other printable non-digits are dropped, except "-" when mayBeNegative(); control keys pass
  // through.
  if (typed.size() == 1 && typed[0].isPrint() && !typed[0].isDigit() && !(typed == "-" && mayBeNegative())) return;
  QLineEdit::keyPressEvent(event);
}

void DecimalEdit::focusInEvent(QFocusEvent* event) {
  showText(true);
  QLineEdit::focusInEvent(event);
  selectAll();
}

void DecimalEdit::focusOutEvent(QFocusEvent* event) {
  // Stores the clamped value, so an out-of-range typed number is replaced when focus leaves.
  value_ = value();
  showText(false);
  QLineEdit::focusOutEvent(event);
}

}  // namespace vexo::retaguarda
