#pragma once
// TEncerrantesListMFrm: the selected pump's data, its nozzles' closing
// readings and last sales, and the pump's commands. The main window keeps it
// up to date while it is open.
#include <QDialog>
#include <array>

#include "monitoria/app/pump_info.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace vexo::monitoria {

class TBico;
class TMonitoriaFrm;

class TEncerrantesListMFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TEncerrantesListMFrm(TMonitoriaFrm& main, QWidget* parent = nullptr);

  // What the window shows, as the pump report prints it.
  const PumpInfoTexts& texts() const { return texts_; }

  // From the main window: the selected pump's state changed; a nozzle of it
  // had its closing totals read.
  void stateChanged();
  void totalsRead(const TBico& nozzle);

  QGroupBox* GBoxBombaXX;
  QLabel *StatusImage, *StatusLabel, *LabelNumBicos, *LabelFrentista, *LabelEncerrantes, *LabelUltBico, *LabelUltVenda,
      *LabelUltAutorizacao;
  QCheckBox* CheckBox1;
  std::array<QGroupBox*, 4> GBoxBico;
  QPushButton *BitBtn01, *BitBtn02, *BitBtn03, *BitBtn04, *BitBtn05, *BitBtn06;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormShow();
  void setButtons(char state);
  void copySelectedState();
  void showTexts();

  TMonitoriaFrm& main_;
  PumpInfoTexts texts_;
  // Per nozzle box: product, price, closing litres and money, sale time, litres, amount.
  std::array<std::array<QLabel*, 7>, 4> nozzleLabels_{};
};

}  // namespace vexo::monitoria
