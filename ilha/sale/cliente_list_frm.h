#pragma once
// TVendaClienteListFrm: the sale screen's customer picker ("Consulta  ::
// Empresa / Pessoa Física"). It finds companies and persons whose name
// contains the typed text and makes the picked one the customer of the open
// order; a blocked customer turns the order into a walk-in sale. F1 goes
// back to a walk-in sale. It only reads.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "ilha/sale/picker_query.h"

namespace vexo::ilha {

class TVendaFrm;

class TVendaClienteListFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TVendaClienteListFrm(TVendaFrm& sale);

  QLineEdit* Edit1;
  QTableView* DBGrid1;
  QLabel* Strip;
  PickerQuery* QryClientes;

  static QString LastName, LastSort;

 public slots:
  void pick();
  // F1: back to a walk-in sale, after the question.
  void walkIn();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void search();
  void finish();

  TVendaFrm& sale_;
};

}  // namespace vexo::ilha
