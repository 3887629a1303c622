#pragma once
// A numeric entry for amounts, prices, litres and rates: an exact decimal
// with a fixed number of places, shown in its display format (",0.000",
// "R$ ,0.000", ",0.00 %") while it does not have the focus, and kept inside
// its range. What is stored is exactly what is shown:
// - "." and "," both put the decimal comma where they are typed (over a
//   selection or at the caret); a comma already in the text moves there;
// - "-" only where negatives are allowed, and only in front;
// - digits only as many as the column holds: integerDigits() before the
//   comma, decimals() after it; a key beyond them is dropped;
// - a check (setCheck) may refuse a value whose product or sum would not
//   fit its result column: the key is dropped and the check's text shown;
// - a click into the entry selects its text, so typing replaces it.
// A text that is not a number (pasted) is never taken silently for the old
// value: the entry shows it in red, and leaving it (or a save, through
// refuse) says so and gives the focus back.
#include <QLineEdit>
#include <functional>
#include <optional>

#include "base/text/decimal.h"

namespace vexo::widgets {

class DecimalEdit : public QLineEdit {
  Q_OBJECT
 public:
  DecimalEdit(int decimals, QString displayFormat, QWidget* parent = nullptr);

  // The typed value, rounded to the entry's places and kept in the range;
  // 0 when nothing is typed; the last readable value while the text is not.
  Decimal value() const;
  // False while the text is not a number.
  bool readable() const { return readable_; }
  // True once the operator typed into it since the last setValue.
  bool edited() const { return edited_; }
  // Says that the text is not a number and takes the focus back.
  void refuse();
  void setValue(const Decimal& value);
  void setRange(std::optional<Decimal> minimum, std::optional<Decimal> maximum);
  int decimals() const { return decimals_; }
  // Digits before the comma; 15 by default (the numeric(18,3) columns).
  int integerDigits() const { return integerDigits_; }
  void setIntegerDigits(int digits) { integerDigits_ = digits; }
  // Asked with the value a key would make: an empty text takes it, any
  // other refuses the key and is shown (title "Atenção").
  using Check = std::function<QString(const Decimal&)>;
  void setCheck(Check check) { check_ = std::move(check); }

 signals:
  void valueEdited();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Decimal bounded(Decimal value) const;
  // An edit of the operator's: taken when it fits, otherwise undone.
  void takeEdit(const QString& text);
  bool fits(const QString& text) const;
  void typeComma();
  void read(const QString& text);
  void showReadable(bool readable);
  void showText(bool editing);
  bool mayBeNegative() const { return !minimum_ || minimum_->isNegative(); }

  int decimals_;
  QString displayFormat_;
  std::optional<Decimal> minimum_, maximum_;
  Decimal value_;
  bool readable_ = true;
  bool edited_ = false;
  int integerDigits_ = 15;
  Check check_;
  QString accepted_;  // the text as the last taken edit left it
  int acceptedCursor_ = 0;
  bool selectOnRelease_ = false;
};

// The number a numeric entry's text stands for: the Brazilian form, also
// with a leading or trailing "," ("12," is 12, ",5" is 0,5). Empty when the
// text is not a number or too large for an exact decimal.
std::optional<Decimal> readEntryNumber(const QString& text);

}  // namespace vexo::widgets
