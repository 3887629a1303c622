#pragma once
// TSaidaNFRepFrm, "Relatório :: Saída de Nota Fiscal": the listed outgoing
// notes (and coupons), each with its items and totals, under the station's
// name, with the total of all notes and the filters used.
#include <QStringList>
#include <vector>

#include "platform/report/report.h"

namespace vexo::fiscal {

struct NoteItemLine {
  QString reference, serial, product, quantity, subtotal;
};

struct NotePrint {
  QString customer, sold, shipped, number, form;
  bool cancelled = false;  // "[CANCELADA]"
  QString totalProducts, totalNote;
  std::vector<NoteItemLine> items;
};

struct SaidaNfPrintout {
  QString station;     // the main window's logo label
  QString total;       // "Total das Notas:", cancelled notes included
  QString periodLine;  // "Data de Emissão: 01/03/2024 a 31/03/2024"; empty: none
  QStringList memo;    // the filters used
  std::vector<NotePrint> notes;
};

report::Report saidaNfReport(const SaidaNfPrintout& printout);

}  // namespace vexo::fiscal
