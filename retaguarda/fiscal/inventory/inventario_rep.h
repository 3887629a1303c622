#pragma once
// TInventarioRepFrm, "Relatório :: Inventário": one inventory on landscape
// pages. The title (first page) names the station, the responsible person
// and the inventory's date; every page has the column header; one line per
// item; the summary totals the items' totals; the footer numbers the pages.
#include <vector>

#include "platform/report/report.h"
#include "shared/db/transaction.h"
#include "base/text/decimal.h"

namespace vexo::fiscal {

// An item as the report prints it.
struct InventoryLine {
  QString reference, product, quantity, unitValue, total, possession, cnpj, stateRegistration, state;
  Decimal totalValue;  // summed into "Total:"
};

struct InventoryPrintout {
  QString station;      // the main window's logo label
  QString responsible;  // "Responsável :"
  QString registered;   // "Data Registro:"
  std::vector<InventoryLine> items;
};

// The inventory's header and items as they stand in the database (items
// newest first, as the items window lists them).
InventoryPrintout readInventory(db::Transaction& transaction, const db::Value& inventory, const QString& station);

report::Report inventoryReport(const InventoryPrintout& printout);

}  // namespace vexo::fiscal
