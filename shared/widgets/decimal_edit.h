#pragma once
// A numeric entry for amounts, prices, litres and rates: an exact decimal
// with a fixed number of places, typed the Brazilian way (a typed "." becomes
// the decimal ","), shown in its display format (",0.000", "R$ ,0.000",
// ",0.00 %") while it does not have the focus, and kept inside its range.
// What is typed is held exactly; leaving the entry rounds it half away from
// zero to the entry's places, so what is stored is what is shown.
// A text that is not a number ("1-2", a number too large to hold) is never
// taken silently for the old value: the entry shows it in red, and leaving
// it (or a save, through refuse) says so and gives the focus back.
#include <QLineEdit>
#include <optional>

#include "shared/text/decimal.h"

namespace vexo::retaguarda {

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

 signals:
  void valueEdited();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Decimal bounded(Decimal value) const;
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
};

// The number a numeric entry's text stands for: the Brazilian form, also
// with a leading or trailing "," ("12," is 12, ",5" is 0,5). Empty when the
// text is not a number or too large for an exact decimal.
std::optional<Decimal> readEntryNumber(const QString& text);

}  // namespace vexo::retaguarda
