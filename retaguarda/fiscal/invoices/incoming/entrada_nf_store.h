#pragma once
// The writes of an incoming note on the station database, apart from the
// window: its save (header, items, serial units, stock and purchase data),
// the checks the entry makes against stored data, and the stock and serial
// unit moves of the listing's cancel, re-enable and delete. Each runs in the
// caller's transaction; the caller commits, or rolls back on an error, so a
// note is stored whole or not at all.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "base/text/decimal.h"
#include "retaguarda/fiscal/invoices/header_rows.h"
#include "retaguarda/fiscal/invoices/note_figures.h"
#include "shared/db/transaction.h"
#include "shared/db/value.h"

namespace vexo::fiscal {

// What happened to an item row since the note was opened: the texts "0",
// "1" and "2" of the window's list.
enum class ItemState { Loaded = 0, Added = 1, Changed = 2 };

struct IncomingItem {
  QString reference, name, fiscalClass, taxSituation, unit;
  Decimal quantity{}, unitPrice{}, discountPercent{}, subtotal{}, icmsRate{}, ipiRate{}, ipiValue{}, discountAmount{};
  qint64 product = 0;
  ItemState state = ItemState::Added;
  bool serial = false;
};

// One serial-numbered unit received on the note.
struct IncomingUnit {
  qint64 product = 0;
  QString number;
  int customerWarrantyDays = 0;
  QDate supplierWarrantyEnd;  // invalid: no supplier warranty (stored NULL)

  friend bool operator==(const IncomingUnit&, const IncomingUnit&) = default;
};

struct IncomingNote {
  std::optional<qint64> key;  // set when a stored note is saved again
  // ULTATUAL of the stored note as it was read: a save over a note another
  // station saved since is refused (ChangedElsewhere). A caller that read
  // none (a note written whole, as a test or an import writes it) saves
  // without the check.
  std::optional<db::Value> readStamp;
  qint64 supplier = 0;  // CODCLI of the supplier
  // Header columns of NF_ENTRADA but the figures, as the window holds them
  // (names from incomingHeaderColumns()). DATAHORA_RECEBIMENTO is the
  // purchase date of the goods.
  db::Params header;
  // The figures (NoteFigures::incomingColumns); a figure left NULL is not
  // written, so a header column of a figure's name still reaches the row.
  // The note's ICMS base and substitution base are shared among its items
  // (itemBases).
  NoteFigures figures;
  std::vector<IncomingItem> items;  // as listed, newest first: the first is item 1
  std::vector<IncomingUnit> units;
};

// The NF_ENTRADA columns a note's header may carry.
const std::vector<QString>& incomingHeaderColumns();

// Stores the note and returns its key. A new note gets its key from its
// insert. A stored note is locked first, and refused when it is gone or
// another station saved it since it was read; it is undone (its stock taken
// back, its items and serial rows removed) and written again; of its earlier
// units only those still in stock go back into stock, so units sold
// meanwhile stay sold. A cancelled note changes its header only. Every save
// writes the supplier's copy, the stock and each product's purchase data,
// and refuses a number the supplier has on another note.
qint64 saveIncomingNote(db::Transaction& transaction, const IncomingNote& note, const AuditStamp& stamp = {});

// Each item's own ICMS base and substitution base, in the note's item order:
// the note gives only its totals, shared by the items' values (the ICMS
// base among the items with an ICMS rate, or all when none has one), each to
// the cent, the last item with a value taking what the rounding leaves.
struct ItemBases {
  Decimal icms, substitution;
};
std::vector<ItemBases> itemBases(const IncomingNote& note);

// Whether the supplier already has a note with that number (the note Except
// itself left out).
bool noteNumberTaken(db::Transaction& transaction, qint64 supplier, const QString& number,
                     std::optional<qint64> except = {});

// Why a serial number cannot be received: it is a product's reference, a
// unit sold with it, or a unit in stock, checked in that order.
struct SerialConflict {
  enum Kind { ProductReference, Sold, InStock } kind;
  QString product;    // the product's name (the sold item's text for Sold)
  QString reference;  // its reference (empty for ProductReference)
};
std::optional<SerialConflict> serialConflict(db::Transaction& transaction, const QString& number);

// The stored note's units, in the order they were stored.
std::vector<IncomingUnit> storedUnits(db::Transaction& transaction, qint64 note);

// ---- the listing's commands and their building blocks

enum class StockDirection { In, Out };
// Every item's quantity into (In) or out of (Out) its product's stock.
void moveNoteStock(db::Transaction& transaction, qint64 note, StockDirection direction);
// The note's units still in stock leave it; units sold stay sold.
void withdrawNoteUnits(db::Transaction& transaction, qint64 note);
// The note's units go back into stock, but for those sold and those already
// there.
void restoreNoteUnits(db::Transaction& transaction, qint64 note, const AuditStamp& stamp = {});

// What taking the stored note's goods out of stock (its cancel or delete)
// takes from each product: nothing for a note not active.
std::vector<std::pair<qint64, Decimal>> stockLeavingOnWithdrawal(db::Transaction& transaction, qint64 note);

// Guarded state changes: each changes an active ('N') or a cancelled ('S')
// note only, and moves its stock and units only when it did; false when the
// note was not in that state (already changed, by this station or another).
bool cancelIncomingNote(db::Transaction& transaction, qint64 note);
bool enableIncomingNote(db::Transaction& transaction, qint64 note, const AuditStamp& stamp = {});
// Deletes the note (its items and serial rows go with it). An active note's
// stock is taken back and its units in stock removed first; false when no
// such note is stored.
bool deleteIncomingNote(db::Transaction& transaction, qint64 note);

}  // namespace vexo::fiscal
