#pragma once
// A numeric entry for amounts, prices, litres and rates: an exact decimal
// with a fixed number of places, typed the Brazilian way (a typed "." becomes
// the decimal ","), shown in its display format (",0.000", "R$ ,0.000",
// ",0.00 %") while it does not have the focus, and kept inside its range.
#include <QLineEdit>
#include <optional>

#include "shared/text/decimal.h"

namespace vexo::retaguarda {

class DecimalEdit : public QLineEdit {
  Q_OBJECT
 public:
  DecimalEdit(int decimals, QString displayFormat, QWidget* parent = nullptr);

  // The typed value, rounded to the entry's places and kept in the range;
  // 0 when nothing is typed.
  Decimal value() const;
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
  void showText(bool editing);
  bool mayBeNegative() const { return !minimum_ || minimum_->isNegative(); }

  int decimals_;
  QString displayFormat_;
  std::optional<Decimal> minimum_, maximum_;
  Decimal value_;
};

}  // namespace vexo::retaguarda
