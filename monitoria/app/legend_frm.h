#pragma once
// TLegendaEstadoListMFrm: what each pump state means and what a double
// click does in it; prints the legend report.
#include <QDialog>

class QPushButton;

namespace vexo::monitoria {

class TLegendaEstadoListMFrm : public QDialog {
  Q_OBJECT
 public:
  TLegendaEstadoListMFrm(QString logoPath, QWidget* parent = nullptr);

  // Opens the legend modally over `parent`.
  static void open(const QString& logoPath, QWidget* parent);

  QPushButton *BtnImprimir, *BtnFechar;

 private:
  QString logoPath_;
};

}  // namespace vexo::monitoria
