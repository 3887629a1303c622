#pragma once
// The items of an outgoing note while it is entered: the working copy that
// the window's item list shows (newest on top) and the save writes to
// PEDIDOS_ITENS. Each row keeps the texts the list shows, as the list is the
// source of the note's amounts from the moment an item joins it: quantity,
// total and IPI value with two places, the unit price with three, the rates
// as whole percentages.
#include <QString>
#include <vector>

#include "retaguarda/fiscal/invoices/item_list.h"
#include "shared/db/transaction.h"
#include "base/text/decimal.h"

class QTreeWidget;

namespace vexo::fiscal {

struct NoteItem {
  QString reference, name, ncm, situation, unit;
  QString quantity, unitPrice, subtotal, icmsRate, ipiRate, ipiValue;
  qint64 productKey = 0;

  // The row an entry becomes: amounts rounded to the list's places.
  static NoteItem fromEntry(const EnteredItem& entry);
  // The row's texts read back as numbers; a text that does not read is 0.
  ListedItem amounts() const;
  // The row's values back in the entry fields (changing an item).
  EnteredItem toEntry() const;
};

// Texts of the list's columns.
QString quantityText(const Decimal& value);
QString priceText(const Decimal& value);
QString amountText(const Decimal& value);
QString rateText(const Decimal& value);
// A list text read as a number: empty when it does not read.
std::optional<Decimal> listNumber(const QString& text);

class NoteItemList : public EntryItemList {
 public:
  const std::vector<NoteItem>& rows() const { return rows_; }
  int size() const { return int(rows_.size()); }
  bool empty() const { return rows_.empty(); }
  const NoteItem& at(int row) const { return rows_.at(row); }

  // The row whose reference equals this one exactly (case included); -1 when none.
  int find(const QString& reference) const override;
  QString referenceAt(int row) const override { return rows_.at(row).reference; }
  ListedItem amountsAt(int row) const override { return rows_.at(row).amounts(); }
  // An unreadable rate counts as 0.
  NoteTotals totals() const override;
  void addEntered(const EnteredItem& item) override { addOnTop(NoteItem::fromEntry(item)); }
  void addOnTop(NoteItem item);
  // A repeated reference: the row grows by Added at its own price and IPI rate.
  void merge(int row, const Decimal& added) override;
  void remove(int row) override { takeAt(row); }
  NoteItem takeAt(int row);
  void clear() { rows_.clear(); }

  // The rows' parts in the note's totals, from the top.
  std::vector<RowTaxes> taxes() const;

  // Stored items of a note, in their order (the first on top).
  static NoteItemList read(db::Transaction& transaction, qint64 codPedidos);
  // Replaces the note's stored items with the list, numbered from the top,
  // each sold at the note's moment (what the sales listings and the web
  // monitor select items by).
  void write(db::Transaction& transaction, qint64 codPedidos, const db::Value& soldAt) const;

 private:
  std::vector<NoteItem> rows_;
};

// The item list's columns; the product key sits in the last, hidden one.
void setUpItemView(QTreeWidget* view);
void showItems(QTreeWidget* view, const NoteItemList& items);

}  // namespace vexo::fiscal
