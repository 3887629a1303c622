#pragma once
// TVendaBicoEnc_TempListFrm: the waiting-fueling picker ("Consulta  ::
// abastecimento"). It lists the finished fuelings that the forecourt
// monitor recorded (BICOENC_TEMP) without those already in the open order,
// shows which of pumps 1 to 12 have one, and takes the chosen fueling into
// the order. It writes nothing.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <array>

#include "ilha/sale/picker_query.h"
#include "ilha/sale/sale_order.h"

namespace vexo::ilha {

class TVendaFrm;

class TVendaBicoEnc_TempListFrm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kPumpBoxes = 12;

  explicit TVendaBicoEnc_TempListFrm(TVendaFrm& sale);

  QLineEdit* Edit2;  // pump number
  QToolButton* SpeedButton1;
  std::array<QWidget*, kPumpBoxes> BoxBomba{};
  std::array<QLabel*, kPumpBoxes> Estado{};
  QTableView* DBGrid1;
  PickerQuery* QryBicoEnc_Temp;

  static QString LastSort;

  // Whether pump box n (0-based) shows a waiting fueling.
  bool pumpWaiting(int box) const { return waiting_[box]; }

 public slots:
  // Reloads the fuelings and the pump boxes.
  void AtualizaTela();
  // Takes the first waiting fueling of the pump in Edit2.
  void Localizar();
  // Takes the grid's current fueling and closes.
  void DBGrid1DblClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void done(int result) override;

 private:
  bool locatePump();
  bool stillWaiting(int code);
  void pumpClicked(int box, bool twice);

  TVendaFrm& sale_;
  std::array<bool, kPumpBoxes> waiting_{};
};

}  // namespace vexo::ilha
