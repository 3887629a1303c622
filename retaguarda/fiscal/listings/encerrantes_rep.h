#pragma once
// TRepEncBicoFrm, "Listagem de Encerrantes": the finished fuelings of the
// closing-readings listing, one line each (fuel, litres, price, amount),
// under the station's name and the memo of the filters used, with the total
// amount of every listed fuel.
#include <QStringList>
#include <vector>

#include "platform/report/report.h"

namespace vexo::fiscal {

struct FuelingLine {
  QString product, litres, price, money;
};

struct EncerrantesPrintout {
  QString station;   // the main window's logo label
  QStringList memo;  // the filters used; empty: no memo
  std::vector<FuelingLine> lines;
  QString total;  // "###,##0.00"; empty: no total row was found
};

report::Report encerrantesReport(const EncerrantesPrintout& printout);

}  // namespace vexo::fiscal
