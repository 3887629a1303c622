#include "shared/widgets/decimal_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

#include "base/text/format.h"
#include "shared/ui/prompt.h"

namespace vexo::widgets {

std::optional<Decimal> readEntryNumber(const QString& text) {
  QString plain = text.trimmed();
  if (plain.endsWith(',')) plain.chop(1);
  if (plain.startsWith(',')) plain.prepend('0');
  else if (plain.startsWith("-,")) plain.insert(1, '0');
  return text::parseNumber(plain);
}

DecimalEdit::DecimalEdit(int decimals, QString displayFormat, QWidget* parent)
    : QLineEdit(parent), decimals_(decimals), displayFormat_(std::move(displayFormat)), value_(0, decimals) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(this, &QLineEdit::textEdited, this, &DecimalEdit::takeEdit);
  showText(false);
}

namespace {

// The digits of a typed text before and after its comma, leading zeros aside.
std::pair<int, int> digitCounts(const QString& text) {
  const qsizetype comma = text.indexOf(',');
  QString whole = comma < 0 ? text : text.left(comma);
  const QString fraction = comma < 0 ? QString() : text.mid(comma + 1);
  auto digits = [](const QString& part) {
    return int(std::count_if(part.begin(), part.end(), [](QChar c) { return c.isDigit(); }));
  };
  whole.remove('-').remove('.');
  while (whole.startsWith('0')) whole.remove(0, 1);
  return {digits(whole), digits(fraction)};
}

}  // namespace

bool DecimalEdit::fits(const QString& text) const {
  const auto [whole, fraction] = digitCounts(text);
  return whole <= integerDigits_ && fraction <= decimals_;
}

void DecimalEdit::takeEdit(const QString& text) {
  const auto undo = [this] {
    setText(accepted_);
    setCursorPosition(acceptedCursor_);
  };
  if (!fits(text)) {
    undo();
    return;
  }
  if (check_) {
    if (const auto typed = readEntryNumber(text)) {
      const QString refusal = check_(bounded(*typed));  // at the entry's places, as value() will give it
      if (!refusal.isEmpty()) {
        undo();
        ui::prompt().message("Atenção", refusal, ui::Icon::Warning);
        return;
      }
    }
  }
  accepted_ = text;
  acceptedCursor_ = cursorPosition();
  edited_ = true;
  read(text);
  emit valueEdited();
}

void DecimalEdit::read(const QString& text) {
  if (text.trimmed().isEmpty()) {
    value_ = Decimal(0, decimals_);
    showReadable(true);
    return;
  }
  const auto typed = readEntryNumber(text);
  if (!typed) {
    showReadable(false);
    return;
  }
  value_ = *typed;  // exact; rounded to the entry's places when it is left
  showReadable(true);
}

void DecimalEdit::showReadable(bool readable) {
  if (readable == readable_) return;
  readable_ = readable;
  QPalette look = palette();
  look.setColor(QPalette::Text, readable ? QApplication::palette(this).color(QPalette::Text) : QColor(Qt::red));
  setPalette(look);
  setToolTip(readable ? QString() : QStringLiteral("Valor inválido"));
}

void DecimalEdit::refuse() {
  ui::prompt().message("Atenção",
                       "\"" + text() + "\" não é um número válido.\nDigite um valor numérico e tente novamente.",
                       ui::Icon::Warning);
  setFocus();
  selectAll();
}

Decimal DecimalEdit::bounded(Decimal value) const {
  if (minimum_ && value < *minimum_) value = *minimum_;
  if (maximum_ && value > *maximum_) value = *maximum_;
  try {
    return value.rescaled(decimals_);
  } catch (const std::overflow_error&) {
    return value;  // more digits than the places can hold at this scale: kept as typed
  }
}

Decimal DecimalEdit::value() const { return bounded(value_); }

void DecimalEdit::setValue(const Decimal& value) {
  try {
    value_ = value.rescaled(decimals_);
  } catch (const std::overflow_error&) {
    value_ = value;
  }
  edited_ = false;
  showReadable(true);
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
  const QString plain = decimals_ > 0 ? "0." + QString(decimals_, '0') : "0";
  const bool allSelected = hasSelectedText() && selectedText() == text();  // typing still replaces it all
  setText(text::formatNumber(v, editing ? QStringView(plain) : QStringView(displayFormat_)));
  if (allSelected) selectAll();
  accepted_ = text();
  acceptedCursor_ = cursorPosition();
}

// The comma goes where "." or "," is typed; one already in the text moves
// there, taking the digits after the caret into the decimal part.
void DecimalEdit::typeComma() {
  if (decimals_ == 0) return;
  QString kept = text();
  int at = cursorPosition();
  if (hasSelectedText()) {
    at = selectionStart();
    kept.remove(at, selectedText().size());
  }
  if (const qsizetype old = kept.indexOf(','); old >= 0) {
    kept.remove(old, 1);
    if (old < at) --at;
  }
  kept.insert(at, ',');
  if (kept.startsWith(',') || kept.startsWith("-,")) {
    kept.insert(kept.indexOf(','), '0');
    ++at;
  }
  // Digits past the places are dropped from the end, where they show.
  while (digitCounts(kept).second > decimals_) kept.chop(1);
  setText(kept);
  setCursorPosition(at + 1);
  takeEdit(kept);
}

void DecimalEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  if (typed == "." || typed == ",") {
    typeComma();
    return;
  }
  if (typed == "-") {
    // In front only, once, and only where negatives may be stored.
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    QString kept = text();
    if (hasSelectedText()) kept.remove(selectionStart(), selectedText().size());
    if (!mayBeNegative() || at != 0 || kept.startsWith('-')) return;
  } else if (typed.size() == 1 && typed[0].isPrint() && !typed[0].isDigit()) {
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void DecimalEdit::focusInEvent(QFocusEvent* event) {
  if (readable_) showText(true);  // a refused text stays for the operator to mend
  QLineEdit::focusInEvent(event);
  selectAll();
  // The click that brought the focus would place the caret: it selects too.
  selectOnRelease_ = event->reason() == Qt::MouseFocusReason;
}

void DecimalEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (selectOnRelease_ && !hasSelectedText()) selectAll();
  selectOnRelease_ = false;
}

void DecimalEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (!readable_) {
    // Refused once the focus has settled: a box inside the focus change
    // would fight it. A window that is closing asks nothing.
    QTimer::singleShot(0, this, [this] {
      if (!readable_ && isVisible() && isEnabled() && !hasFocus()) refuse();
    });
    return;
  }
  value_ = value();
  showText(false);
}

}  // namespace vexo::widgets
