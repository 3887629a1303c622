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

#include "shared/db/transaction.h"
#include "shared/db/value.h"
#include "base/text/decimal.h"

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

// Who changed the rows, and when.
struct AuditStamp {
  int user = 0, sector = 0;
  QDateTime now = QDateTime::currentDateTime();
};

struct IncomingNote {
  std::optional<qint64> key;  // set when a stored note is saved again
  qint64 supplier = 0;        // CODCLI of the supplier
  // Header columns of NF_ENTRADA as the window holds them (names from
  // incomingHeaderColumns()). DATAHORA_RECEBIMENTO is the purchase date of
  // the goods; BASE_ICMS and BASE_ICMS_SUBST are copied into every item.
  db::Params header;
  std::vector<IncomingItem> items;  // as listed, newest first: the first is item 1
  std::vector<IncomingUnit> units;
};

// The NF_ENTRADA columns a note's header may carry.
const std::vector<QString>& incomingHeaderColumns();

// Stores the note and returns its key. A new note gets its key from its
// insert. A stored note is first undone (its stock taken back, its items and
// serial rows removed) and written again; of its earlier units only those
// still in stock go back into stock, so units sold meanwhile stay sold. A
// cancelled note changes its header only. Every save writes the supplier's
// copy, the stock and each product's purchase data.
qint64 saveIncomingNote(db::Transaction& transaction, const IncomingNote& note, const AuditStamp& stamp = {});

// The two steps of a save, for a window whose dataset stores the header:
// the columns every save writes into it (the supplier, the note's model and
// issuer, and the supplier's copy, where the supplier's row has a value)...
db::Params headerOnSave(db::Transaction& transaction, qint64 supplier);
// ... and, after the header is stored under Key, the rest of the note (for
// a stored note, after undoing what it held).
void saveNoteContents(db::Transaction& transaction, qint64 key, bool isNew, const IncomingNote& note,
                      const AuditStamp& stamp = {});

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
