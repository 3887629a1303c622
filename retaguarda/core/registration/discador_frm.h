#pragma once
// TDiscadorFrm, "Discagem Rápida": the number box, the keypad, "Discar" and
// the status lines of the modem's exchange (dialer.h). A telephone channel's
// action shows it, dials the channel's number and closes it (dialOnce).
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vexo::retaguarda {

class TDiscadorFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TDiscadorFrm(QWidget* parent = nullptr);

  QLineEdit* numberEdit() const { return number_; }
  QPushButton* dialButton() const { return dial_; }
  QPlainTextEdit* statusMemo() const { return status_; }

  // Shows the window, dials Number and closes it.
  static void dialOnce(QWidget* parent, const QString& number);

 public slots:
  // Dials the number of the box through the modem of [Discador]; without
  // a modem the number is only shown.
  void Discar();

 private:
  QLineEdit* number_;
  QPushButton* dial_;
  QPlainTextEdit* status_;
};

}  // namespace vexo::retaguarda
