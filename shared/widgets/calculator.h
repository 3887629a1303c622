#pragma once
// The calculator of the Tools menu: a small four-function calculator with
// exact decimals and the Brazilian comma.
#include <QDialog>
#include <QLineEdit>
#include <optional>

#include "base/text/decimal.h"

namespace vexo::widgets {

// Keys: digits, ',', '+', '-', '*', '/', '=', 'C' (clear) and '<' (erase one).
class Calculator {
 public:
  void press(QChar key);
  QString display() const { return entry_.isEmpty() ? format(accumulator_) : entry_; }

 private:
  static QString format(const Decimal& value);
  Decimal entered() const;
  void apply();

  Decimal accumulator_;
  QString entry_;
  QChar pending_;
  bool error_ = false;
};

class TCalculadoraFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TCalculadoraFrm(QWidget* parent = nullptr);
  Calculator& calculator() { return calculator_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void press(QChar key);
  Calculator calculator_;
  QLineEdit* display_;
};

}  // namespace vexo::widgets
