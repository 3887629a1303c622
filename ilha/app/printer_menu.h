#pragma once
// The island's printer menu: its items in order, and which of them each
// printer model offers. "Início do Dia" drives the Bematech FI II library,
// so only that model offers it.
#include <QString>
#include <vector>

namespace vexo::ilha {

enum class PrinterItem {
  InicioDia,
  LeituraX,
  ReducaoZ,
  CancelaCupom,
  StatusEcf,
  StatusTransacao,
  HorarioVerao,
  Separator,
};

struct PrinterMenuEntry {
  PrinterItem item;
  QString name;      // the item's handler name ("LeituraX1")
  QString caption;   // "Leitura &X"
  QString sentText;  // the status text while the printer works; empty: none
};

// In menu order, separators included.
const std::vector<PrinterMenuEntry>& printerMenu();

// The item's status text while the printer works.
QString printerSentText(PrinterItem item);

// Whether the model offers the item.
bool printerItemShown(int model, PrinterItem item);
// Whether entry `index` of printerMenu() shows: an item when the model
// offers it, a separator when the items on both sides of it show.
bool printerEntryShown(int model, std::size_t index);

}  // namespace vexo::ilha
