/*
 * Holds the printer menu's entries in one static table and decides which of them show for a
 * printer model. Items show or hide by model, and a separator shows only when the entries on both
 * of its sides show. The main window builds its printer menu and takes its waiting texts from this
 * table.
 */
#include "ilha/app/printer_menu.h"

#include "ilha/printer/printer_settings.h"

namespace vexo::ilha {

const std::vector<PrinterMenuEntry>& printerMenu() {
  // Built once, on the first call; its order is the menu's order and gives the indices
  // printerEntryShown takes.
  static const std::vector<PrinterMenuEntry> menu = {
      {PrinterItem::InicioDia, "IniciodeDia", "Início do Dia", {}},
      {PrinterItem::Separator, "N1", {}, {}},
      {PrinterItem::LeituraX, "LeituraX1", "Leitura &X", "Enviado: Leitura X. Aguarde..."},
      {PrinterItem::ReducaoZ, "ReduoZ1", "Redução &Z", "Enviado: Redução Z. Aguarde..."},
      {PrinterItem::CancelaCupom, "CancelaltimoCupom1", "C&ancela Último Cupom",
       "Enviado: Cancelamento de Cupom. Aguarde..."},
      {PrinterItem::Separator, "N2", {}, {}},
      {PrinterItem::StatusEcf, "StatusdoECF1", "Status do &ECF", "Enviado: Status do ECF. Aguarde..."},
      {PrinterItem::StatusTransacao, "StatusdeTransaodoECF1", "Status de &Transação do ECF",
       "Enviado: Status de Transação. Aguarde..."},
      {PrinterItem::HorarioVerao, "ProgramaHorriodeVero1", "Programa &Horário de Verão",
       "Enviado: Horário de Verão. Aguarde..."},
  };
  return menu;
}

QString printerSentText(PrinterItem item) {
  for (const PrinterMenuEntry& entry : printerMenu())
    if (entry.item == item) return entry.sentText;
  // Entries without a waiting text, and items missing from the table, give an empty string.
  return {};
}

bool printerItemShown(int model, PrinterItem item) {
  using I = PrinterItem;
  switch (item) {
    case I::InicioDia:
      return model == kBematechFi2;
    case I::StatusEcf:
      return model != kBematechFi1 && model != kZanthusQz1000 && model != kSwedaIfs7000;
    case I::StatusTransacao:
      return model != kBematechFi1 && model != kBematechFi2 && model != kZanthusQz1000 && model != kSwedaIfs7000;
    case I::HorarioVerao:
      return model != kBematechFi1;
    default:
      return true;
  }
}

bool printerEntryShown(int model, std::size_t index) {
  const auto& menu = printerMenu();
  // Example for kBematechFi1: items 6 to 8 hide, so separator N2 at index 5 hides too; N1 at index
  // 1 shows only for kBematechFi2, the one model where Início do Dia shows.
  if (index >= menu.size()) return false;
  if (menu[index].item != PrinterItem::Separator) return printerItemShown(model, menu[index].item);
  // A separator stands between two items that show.
  return index > 0 && index + 1 < menu.size() && printerEntryShown(model, index - 1) &&
         printerEntryShown(model, index + 1);
}

}  // namespace vexo::ilha
