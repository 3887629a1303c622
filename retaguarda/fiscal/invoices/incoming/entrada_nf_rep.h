#pragma once
// TEntradaNFRepFrm, "Relatório :: Entrada de Nota Fiscal": the listed
// incoming notes under the station's name, one band per note with its
// supplier, numbers, dates and values ("[CANCELADA]" on a cancelled one),
// its items with their serial numbers, and the total of the notes with the
// period and the filters used.
#include <QStringList>
#include <vector>

#include "platform/report/report.h"

namespace vexo::fiscal {

struct IncomingSerialLine {
  QString number, makerWarranty;
};

struct IncomingItemLine {
  QString reference, product, quantity, price, discount, subtotal;
  std::vector<IncomingSerialLine> serials;
};

// The texts of one note, formatted as printed.
struct IncomingNoteBand {
  QString supplier, document, stateRegistration, number, form, cfop, emitted, entered;
  QString products, insurance, freight, others, total;
  bool cancelled = false;
  std::vector<IncomingItemLine> items;
};

struct EntradaNFPrintout {
  QString station;     // the main window's logo label
  QString period;      // "Data de Emissão: 01/03/2024 a 31/03/2024"; empty: no
                       // period line
  QStringList memo;    // one line per filter used
  QString notesTotal;  // "Total das Notas:", cancelled notes included
  std::vector<IncomingNoteBand> notes;
};

report::Report entradaNFReport(const EntradaNFPrintout& printout);

}  // namespace vexo::fiscal
