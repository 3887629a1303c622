#pragma once
// TVendaProdutoListFrm: the sale screen's product picker ("Consulta  ::
// Produtos"). It finds products whose name or reference contains the typed
// text and puts the picked product's reference into the sale's reference
// box. It only reads.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "ilha/sale/picker_query.h"

namespace vexo::ilha {

class TVendaFrm;

class TVendaProdutoListFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TVendaProdutoListFrm(TVendaFrm& sale);

  QLineEdit* Edit3;  // name
  QLineEdit* Edit2;  // reference
  QTableView* DBGrid1;
  QLabel* Strip;
  PickerQuery* QryProdutos;

  // Remembered for the life of the program.
  static QString LastName, LastReference, LastSort;

 public slots:
  void pick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void search(QLineEdit* box);

  TVendaFrm& sale_;
};

}  // namespace vexo::ilha
