#pragma once
// TVendaRepFrm, "Relatório de Vendas (por Itens)": the sold items of the
// sales listing under the station's name and the filters used, with the
// total amount.
#include <QStringList>
#include <vector>

#include "platform/report/report.h"
#include "base/text/decimal.h"

namespace vexo::fiscal {

struct SoldLine {
  QString reference, product, price, quantity, subtotal;
  Decimal amount;  // summed into "Total:"
};

struct VendaPrintout {
  QString station;   // the main window's logo label
  QStringList memo;  // the period and the filters used
  std::vector<SoldLine> lines;
};

report::Report vendaReport(const VendaPrintout& printout);

}  // namespace vexo::fiscal
