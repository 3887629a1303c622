#include "shared/widgets/decimal_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <stdexcept>

#include "shared/text/format.h"
#include "shared/ui/prompt.h"

namespace vexo::retaguarda {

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
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    edited_ = true;
    read(text);
    emit valueEdited();
  });
  showText(false);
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
  ui::prompt().message("Atenção", "\"" + text() + "\" não é um número válido.\nDigite um valor numérico e tente novamente.",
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
  setText(text::formatNumber(v, editing ? QStringView(plain) : QStringView(displayFormat_)));
}

void DecimalEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  if (typed == "." || typed == ",") {
    QString kept = text();  // what stays of the text once the selection is typed over
    if (hasSelectedText()) kept.remove(selectionStart(), selectedText().size());
    if (decimals_ > 0 && !kept.contains(',')) {
      QKeyEvent comma(event->type(), Qt::Key_Comma, event->modifiers(), ",");
      QLineEdit::keyPressEvent(&comma);
    }
    return;
  }
  if (typed.size() == 1 && typed[0].isPrint() && !typed[0].isDigit() && !(typed == "-" && mayBeNegative())) return;
  QLineEdit::keyPressEvent(event);
}

void DecimalEdit::focusInEvent(QFocusEvent* event) {
  if (readable_) showText(true);  // a refused text stays for the operator to mend
  QLineEdit::focusInEvent(event);
  selectAll();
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

}  // namespace vexo::retaguarda
