#pragma once
// The items of an outgoing note while it is entered: the working copy that
// the window's item list shows (newest on top) and the save writes to
// PEDIDOS_ITENS. Each row keeps the texts the list shows, as the list is the
// source of the note's amounts from the moment an item joins it: quantity,
// total and IPI value with two places, the unit price with three, the rates
// as whole percentages.
#include <QString>
#include <vector>

#include "retaguarda/fiscal/invoices/invoice_amounts.h"
#include "shared/db/transaction.h"
#include "shared/text/decimal.h"

class QTreeWidget;

namespace vexo::fiscal {

// The item entry's fields as the operator left them.
struct ItemEntry {
  QString reference, name, ncm, situation, unit;
  Decimal quantity, unitPrice, subtotal, icmsRate, ipiRate, ipiValue;
  qint64 productKey = 0;
};

struct NoteItem {
  QString reference, name, ncm, situation, unit;
  QString quantity, unitPrice, subtotal, icmsRate, ipiRate, ipiValue;
  qint64 productKey = 0;

  // The row an entry becomes: amounts rounded to the list's places.
  static NoteItem fromEntry(const ItemEntry& entry);
  // The row's texts read back as numbers; a text that does not read is 0.
  ListedItem amounts() const;
  // The row's values back in the entry fields (changing an item).
  ItemEntry toEntry() const;
};

// Texts of the list's columns.
QString quantityText(const Decimal& value);
QString priceText(const Decimal& value);
QString amountText(const Decimal& value);
QString rateText(const Decimal& value);
// A list text read as a number: empty when it does not read.
std::optional<Decimal> listNumber(const QString& text);

class NoteItemList {
 public:
  const std::vector<NoteItem>& rows() const { return rows_; }
  int size() const { return int(rows_.size()); }
  bool empty() const { return rows_.empty(); }
  const NoteItem& at(int row) const { return rows_.at(row); }

  // The row whose reference equals this one exactly (case included); -1 when none.
  int find(const QString& reference) const;
  void addOnTop(NoteItem item);
  // A repeated reference: the row grows by Added at its own price and IPI rate.
  void merge(int row, const Decimal& added);
  NoteItem takeAt(int row);
  void clear() { rows_.clear(); }

  // The rows' parts in the note's totals, from the top.
  std::vector<RowTaxes> taxes() const;

  // Stored items of a note, in their order (the first on top).
  static NoteItemList read(db::Transaction& transaction, qint64 codPedidos);
  // Replaces the note's stored items with the list, numbered from the top.
  void write(db::Transaction& transaction, qint64 codPedidos) const;

 private:
  std::vector<NoteItem> rows_;
};

// The item list's columns; the product key sits in the last, hidden one.
void setUpItemView(QTreeWidget* view);
void showItems(QTreeWidget* view, const NoteItemList& items);

}  // namespace vexo::fiscal
