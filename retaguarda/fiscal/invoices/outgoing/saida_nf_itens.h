#pragma once
// The items of an outgoing note while it is entered: the working copy that
// the window's item list shows (newest on top) and the save writes to
// PEDIDOS_ITENS. Each row keeps exact values, rounded to the places the list
// shows when the item joins it, as the list is the source of the note's
// amounts from that moment: quantity, total and IPI value with two places,
// the unit price with three, the rates as typed (17,5 % stays 17,5 %).
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "retaguarda/fiscal/invoices/item_list.h"
#include "shared/db/transaction.h"
#include "base/text/decimal.h"

namespace vexo::fiscal {

struct NoteItem {
  QString reference, name, ncm, situation, unit;
  Decimal quantity, unitPrice, subtotal, ipiValue;
  // Empty: a stored row without a rate (shown blank, counted and stored as 0).
  std::optional<Decimal> icmsRate, ipiRate;
  qint64 productKey = 0;
  // A serial-numbered product's units sold: as many as the quantity.
  std::vector<StockUnit> units;

  // The row an entry becomes: amounts rounded to the list's places.
  static NoteItem fromEntry(const EnteredItem& entry);
  // The row's amounts; a rate it lacks is 0.
  ListedItem amounts() const;
  // The row's values back in the entry fields (changing an item).
  EnteredItem toEntry() const;
};

// A rate as the list keeps it: exact, to the places its columns hold.
inline constexpr int kRatePlaces = 3;
Decimal listedRate(const Decimal& rate);

// Texts of the list's columns.
QString quantityText(const Decimal& value);
QString priceText(const Decimal& value);
QString amountText(const Decimal& value);
QString rateText(const std::optional<Decimal>& value);
// The row's cells as the list shows them: reference, name, C.T., Sit.Trib.,
// unit, quantity, unit price, total, ICMS and IPI rates, IPI value.
QStringList itemCells(const NoteItem& item);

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
  void addUnits(int row, const std::vector<StockUnit>& units) override;
  // Every unit the list sells.
  std::vector<StockUnit> units() const;
  void remove(int row) override { takeAt(row); }
  NoteItem takeAt(int row);
  void clear() { rows_.clear(); }

  // The rows' parts in the note's totals, from the top.
  std::vector<RowTaxes> taxes() const;

  // Stored items of a note, in their order (the first on top).
  static NoteItemList read(db::Transaction& transaction, qint64 codPedidos);
  // Replaces the note's stored items with the list, numbered from the top,
  // each sold at the note's moment (what the sales listings and the web
  // monitor select items by), and its serial units with the list's, each
  // copied from its row in stock. A serial-numbered product's item must sell
  // as many units as its quantity, and each unit must still be in stock:
  // else DbError says which, and the caller rolls back.
  void write(db::Transaction& transaction, qint64 codPedidos, const db::Value& soldAt) const;

 private:
  std::vector<NoteItem> rows_;
};

}  // namespace vexo::fiscal
