/*
 * A four-function calculator on exact decimals. press() takes one key at a time and keeps the
 * typed entry as comma text, the running result and the pending operator. apply() folds the entry
 * into the result. The dialog turns buttons and keys into press calls and shows display() after
 * each one.
 */
#include "shared/widgets/calculator.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace vexo::widgets {

QString Calculator::format(const Decimal& value) {
  QString text = QString::fromStdString(value.toString());
  // Zeros are stripped only after a point, so "12.500" becomes "12,5" and "10.000" becomes "10",
  // while "100" keeps its zeros.
  if (text.contains('.')) {
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
  }
  return text.replace('.', ',');
}

Decimal Calculator::entered() const {
  QString text = entry_;
  text.replace(',', '.');
  // An entry ending in a comma, such as "5,", is read as 5.
  if (text.endsWith('.')) text.chop(1);
  return Decimal::parse(text.toStdString()).value_or(Decimal());
}

void Calculator::apply() {
  // An empty entry reuses the result: 7 * = gives 49.
  const Decimal operand = entry_.isEmpty() ? accumulator_ : entered();
  try {
    if (pending_ == '+') accumulator_ = accumulator_ + operand;
    else if (pending_ == '-') accumulator_ = accumulator_ - operand;
    else if (pending_ == '*') accumulator_ = (accumulator_ * operand).rounded(8);
    else if (pending_ == '/') accumulator_ = accumulator_.dividedBy(operand, 8);
    else accumulator_ = operand;
  } catch (const std::exception&) {
    error_ = true;  // division by zero, overflow
  }
  entry_.clear();
}

void Calculator::press(QChar key) {
  if (error_ && key != 'C') return;
  if (key.isDigit()) {
    // Fifteen characters at most, the comma counted.
    if (entry_.size() < 15) entry_ += key;
  } else if (key == ',') {
    if (!entry_.contains(',')) entry_ += entry_.isEmpty() ? "0," : ",";
  } else if (key == '<') {
    entry_.chop(1);
  } else if (key == 'C') {
    *this = Calculator();
  } else if (QString("+-*/").contains(key)) {
    // A second operator with nothing typed only replaces the pending one, so 7 + * 2 = gives 14.
    if (!entry_.isEmpty() || pending_.isNull()) apply();
    pending_ = key;
  } else if (key == '=') {
    apply();
    pending_ = QChar();
  }
  // From here only C is taken, and display() shows "Erro" because the entry is no longer empty.
  if (error_) entry_ = "Erro";
}

TCalculadoraFrm::TCalculadoraFrm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Calculadora");
  display_ = new QLineEdit("0", this);
  display_->setReadOnly(true);
  display_->setAlignment(Qt::AlignRight);
  display_->setFocusPolicy(Qt::NoFocus);
  auto* grid = new QGridLayout(this);
  grid->addWidget(display_, 0, 0, 1, 4);
  const char* keys[] = {"C", "<", "/", "*", "7", "8", "9", "-", "4", "5", "6", "+", "1", "2", "3", "=", "0", ","};
  int i = 0;
  for (const char* key : keys) {
    auto* button = new QPushButton(key, this);
    // Buttons take no focus, so Return and other keys reach keyPressEvent instead of clicking a
    // focused button.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, k = QChar(key[0])] { press(k); });
    grid->addWidget(button, 1 + i / 4, i % 4);
    ++i;
  }
}

void TCalculadoraFrm::press(QChar key) {
  calculator_.press(key);
  display_->setText(calculator_.display());
}

void TCalculadoraFrm::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Return and keypad Enter mean =, Backspace erases, Delete clears, "." counts as the comma and a
  // lowercase c as C. Other keys, Esc among them, go to QDialog.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) press('=');
  else if (event->key() == Qt::Key_Backspace) press('<');
  else if (event->key() == Qt::Key_Delete) press('C');
  else if (text == ".") press(',');
  else if (text.size() == 1 && QString("0123456789,+-*/=cC").contains(text[0])) press(text[0].toUpper());
  else QDialog::keyPressEvent(event);
}

}  // namespace vexo::widgets
