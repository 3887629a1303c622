#pragma once
// The figures of a note's header (bases, rates, taxes, charges and totals,
// and the outgoing note's volumes) as exact decimals, one type for both
// notes: a window fills it from its entries, the totals set their part of it
// from the item list (withTotals), and the store writes it.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "base/text/decimal.h"
#include "retaguarda/fiscal/invoices/invoice_amounts.h"
#include "shared/db/value.h"

namespace vexo::fiscal {

// One figure as stored, where the screen shows a NULL as 0. A stored note
// keeps a NULL for as long as the screen shows 0 there, so that a save
// writes no figure the clerk never gave (the island's coupons and older notes
// leave many NULL); a new note stores every figure, 0 included.
class Figure {
 public:
  Figure() = default;  // NULL
  Figure(const Decimal& value) : value_(value) {}
  static Figure fromStored(const db::Value& value);
  // This figure, as read, once the screen shows Shown.
  Figure typed(const Decimal& shown, bool newNote) const;
  bool isNull() const { return !value_; }
  Decimal shown() const { return value_.value_or(Decimal()); }
  db::Value stored() const;
  friend bool operator==(const Figure&, const Figure&) = default;

 private:
  std::optional<Decimal> value_;
};

struct NoteFigures {
  Figure icmsBase, icmsRate, icmsTax, icmsExempt, icmsOther, icmsSubstBase, icmsSubstTax, icmsAdvance;
  Figure ipiBase, ipiRate, ipiTax, ipiExempt, ipiOther;
  Figure freight, insurance, otherCosts, discount;
  Figure products, total;
  Figure icmsDifRate, icmsDifTax;                        // the incoming note's only
  Figure volumes, volumeNumber, grossWeight, netWeight;  // the outgoing note's only

  struct Column {
    const char* name;
    Figure NoteFigures::*figure;
  };
  // The columns each note keeps its figures in (PEDIDOS, NF_ENTRADA).
  static const std::vector<Column>& outgoingColumns();
  static const std::vector<Column>& incomingColumns();

  // The figures as stored, each column's value given by Stored.
  static NoteFigures read(const std::vector<Column>& columns,
                          const std::function<db::Value(const QString& column)>& stored);
  // The figures once the screen shows Shown's, over these as read.
  NoteFigures typed(const NoteFigures& shown, const std::vector<Column>& columns, bool newNote) const;

  // The charges the note's total adds (a NULL counts as 0).
  NoteCharges charges() const;
  // Each column's figure into Row; a NULL is left out, so a stored NULL
  // stays and a new note's column is NULL.
  void writeTo(db::Params& row, const std::vector<Column>& columns) const;
};

// Figures with the part the item list decides set from its Totals and the
// figures' own charges: the bases, taxes, products and the note's total, and
// the rates of the lowest row that has one (none leaves the note's own).
// The screen's totals and the stores both take them from here.
NoteFigures withTotals(NoteFigures figures, const NoteTotals& totals);

}  // namespace vexo::fiscal
