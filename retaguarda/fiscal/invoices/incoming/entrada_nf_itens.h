#pragma once
// The incoming note's working copy, without widgets: its item rows (newest
// first, each in the values its list texts hold, with the state the save
// reads) and its serial units (newest first); adding, merging and removing
// rows, the note's totals, and the checks and texts of the serial units.
// The window shows it; only the save writes it to the database.
#include <QString>
#include <QStringList>
#include <vector>

#include "retaguarda/fiscal/invoices/incoming/entrada_nf_store.h"
#include "retaguarda/fiscal/invoices/invoice_amounts.h"

namespace vexo::fiscal {

// Where a serial number typed for a product stands in the note.
enum class NoteSerial { Free, OtherProduct, SameProduct };

class IncomingItems {
 public:
  const std::vector<IncomingItem>& rows() const { return rows_; }
  const std::vector<IncomingUnit>& units() const { return units_; }
  bool isEmpty() const { return rows_.empty(); }

  // The row of the reference (LocalizaItem); -1 when none.
  int find(const QString& reference) const;
  // A typed item as a new top row, in the values of the list's texts: its
  // discount amount computed, its state Added.
  void add(const IncomingItem& typed);
  // A repeated reference: the row grows by Added at its own price, discount
  // and IPI rate, and is marked changed.
  void merge(int row, const Decimal& added);
  // Removes the row and every unit of its product.
  void remove(int row);
  // A stored note's rows (marked loaded) and units.
  void load(std::vector<IncomingItem> rows, std::vector<IncomingUnit> units);
  void clear();

  // The note's bases, taxes and products total (Resumo).
  NoteTotals totals() const;

  // --- serial units
  std::vector<IncomingUnit> unitsOf(qint64 product) const;
  int countOf(qint64 product) const;
  NoteSerial whereIs(const QString& number, qint64 product) const;
  void addUnit(const IncomingUnit& unit);  // at the top
  void removeUnit(qint64 product, const QString& number);
  // The first serial-numbered row whose count of units differs from its
  // quantity; -1 when every one matches.
  int firstCountMismatch() const;

 private:
  std::vector<IncomingItem> rows_;
  std::vector<IncomingUnit> units_;
};

// How many units a row takes: its quantity rounded to a whole number.
int serialLimit(const IncomingItem& row);

// The list's texts of a row, sub-items 0 to 14 after the reference.
QStringList itemTexts(const IncomingItem& row);

// The boxes of the serial checks.
QString serialCountMessage(const IncomingItem& row);       // the save's check
QString serialLimitMessage(int count);                     // one unit more than the quantity
QString serialFewerMessage(int count);                     // leaving with fewer units
QString serialConflictMessage(const SerialConflict& why);  // a number stored elsewhere

}  // namespace vexo::fiscal
