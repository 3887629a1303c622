#pragma once
// TPresetBicoFrm: a preset in money or in litres for the pump selected in
// the main window. The value is checked, confirmed with a question and sent
// only while the pump's state takes a preset.
#include <QDialog>

#include "monitoria/app/monitoria_frm.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace vexo::monitoria {

class TPresetBicoFrm : public QDialog {
  Q_OBJECT
 public:
  TPresetBicoFrm(TMonitoriaFrm& main, PresetKind kind, QWidget* parent = nullptr);

  PresetKind kind() const { return kind_; }
  // Both confirm buttons, as the selected pump's state allows.
  void setConfirmEnabled(bool enabled);

  QGroupBox* GroupBox1;
  QLineEdit *CurrencyEdit1, *CurrencyEdit2;
  QPushButton *BitBtn3, *BitBtn4, *BitBtn2;

 public slots:
  void BitBtn3Click();
  void BitBtn4Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void confirm(QLineEdit* edit, PresetKind kind);

  TMonitoriaFrm& main_;
  PresetKind kind_;
};

}  // namespace vexo::monitoria
