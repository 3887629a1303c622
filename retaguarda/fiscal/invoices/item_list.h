#pragma once
// What an invoice's item entry hands its note's item list, and what it asks
// of it. The outgoing note's NoteItemList and the incoming note's
// IncomingItems both take an entered item as a new top row, grow the row of a
// repeated reference and drop rows; the entry decides when, and checks that
// the note can take the amounts first. No widgets.
#include <QString>
#include <vector>

#include "retaguarda/fiscal/invoices/invoice_amounts.h"

namespace vexo::fiscal {

// A serial-numbered unit in stock (PRODUTOS_NSERIE): its key and its number.
struct StockUnit {
  qint64 key = 0;
  QString number;
  bool operator==(const StockUnit&) const = default;
};

// The item entry's fields as the operator left them: the subtotal and the
// IPI value exactly as computed, unless typed over.
struct EnteredItem {
  QString reference, name;
  QString classification;  // "C.T." (CODIGO_NCM) or "Cl. Fis." (CL_FIS)
  QString situation, unit;
  Decimal quantity, unitPrice, discountPercent, subtotal, icmsRate, ipiRate, ipiValue;
  qint64 productKey = 0;
  bool serial = false;  // the product is stocked by serial number
  QString observation;  // the product's OBS
  // The units an outgoing note sells of a serial-numbered product, picked
  // from those in stock; the quantity is their number.
  std::vector<StockUnit> units;
};

class EntryItemList {
 public:
  virtual ~EntryItemList() = default;
  // The row whose reference equals this one exactly (case included); -1 when none.
  virtual int find(const QString& reference) const = 0;
  virtual QString referenceAt(int row) const = 0;
  // The row's amounts, as its list holds them.
  virtual ListedItem amountsAt(int row) const = 0;
  // The note's products total and IPI tax as the list stands.
  virtual NoteTotals totals() const = 0;
  // The entered item as a new top row.
  virtual void addEntered(const EnteredItem& item) = 0;
  // A repeated reference: the row grows by Added at its own price, discount and IPI rate.
  virtual void merge(int row, const Decimal& added) = 0;
  // The row's serial units grow by these (merged with their number); a list
  // that keeps no units ignores them.
  virtual void addUnits(int /*row*/, const std::vector<StockUnit>& /*units*/) {}
  virtual void remove(int row) = 0;
};

}  // namespace vexo::fiscal
