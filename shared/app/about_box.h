#pragma once
// TSobreFrm: the about box. A click anywhere, Esc or "Sair" closes it.
#include <QDialog>

namespace vexo::app {

class TSobreFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TSobreFrm(QWidget* parent = nullptr);

  // The e-mail link's address, with the fixed subject and body.
  static QString mailtoAddress();

 protected:
  void mousePressEvent(QMouseEvent*) override { accept(); }
};

}  // namespace vexo::app
