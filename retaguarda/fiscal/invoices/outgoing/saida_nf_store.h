#pragma once
// The outgoing note on the station database, apart from its window: its
// save (header, items and the stock they take), the listing's cancel,
// re-enable and delete, the printed flag, the note and form counters of the
// configuration file, and the fiscal codes its customer's state allows.
//
// An active note ('N') has taken the stock of each of its stored items; a
// cancelled one ('S') has taken none. Each product is found by its key.
// A product kept by serial number is sold by its units (PEDIDOS_NSERIE keeps
// those of each note): an active note's units are out of stock
// (PRODUTOS_NSERIE), a cancelled note's are back in it, so units and stock
// always move together.
//
// A save runs in the caller's transaction, which commits it, or rolls it
// back on an error, so a note is stored whole or not at all. The state
// changes and the delete are each one unit: the state, the stock and the
// rows are stored together or not at all, and they change the note only from
// the state they expect, so a second station or a retry never moves stock
// twice.
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "retaguarda/fiscal/invoices/header_rows.h"
#include "retaguarda/fiscal/invoices/note_figures.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_itens.h"
#include "shared/db/transaction.h"
#include "shared/db/value.h"

namespace vexo::fiscal {

// An outgoing note as entered.
struct OutgoingNote {
  std::optional<qint64> key;  // set when a stored note is saved again
  // ULTATUAL of the stored note as it was read: a save over a note another
  // station saved since is refused (ChangedElsewhere). A caller that read
  // none (a note written whole, as a test or an import writes it) saves
  // without the check.
  std::optional<db::Value> readStamp;
  // PEDIDOS columns but the figures, as the window holds them (texts, dates,
  // codes). DATAHORA_SAIDA is the exit moment, printed only when exitTimeSet
  // ("Hora Saída:" ticked).
  db::Params header;
  // The figures (NoteFigures::outgoingColumns); a figure left NULL is not
  // written, so a header column of a figure's name still reaches the row.
  NoteFigures figures;
  bool exitTimeSet = true;
  NoteItemList items;  // from the top of the list: the first is item 1

  // The note's value of Column (a figure's too); null when it has none.
  db::Value value(const QString& column) const;
};

// What a new note's header starts with (state 'N', counters of the island's
// columns 0, species "NF").
const QList<std::pair<QString, db::Value>>& newNoteDefaults();
// Stores the note and returns its key: a new note's header is inserted with
// the defaults, a stored one's updated; then its items. An active note (and
// a new one) gives back the stock of its stored items and takes that of the
// list's items, which replace them, numbered from the top and sold at the
// note's emission. A cancelled note keeps its items and took no stock: its
// totals are summed again from those stored items, whatever the list holds.
// A stored note is locked first; one deleted or saved by another station
// since it was read is refused. The note's number is taken here, under the
// lock of the notes' row 0, so two stations never store one number: a new
// note whose number another note took meanwhile gets the one after the
// highest stored (storedNumber tells which); a stored note changed to a
// number another note has is refused.
qint64 saveOutgoingNote(db::Transaction& transaction, const OutgoingNote& note, const AuditStamp& stamp = {});

// The number the note with this key is stored with.
QString storedNumber(db::Transaction& transaction, qint64 key);

// What the save of the note takes from each product's stock: its list's
// quantities, less what the stored note holds while active; nothing for a
// cancelled note.
std::vector<std::pair<qint64, Decimal>> stockLeavingOnSave(db::Transaction& transaction, const OutgoingNote& note);
// What re-enabling the cancelled note Key takes from each product's stock:
// its stored quantities; nothing when it is not cancelled.
std::vector<std::pair<qint64, Decimal>> stockLeavingOnEnable(db::Transaction& transaction, qint64 key);

// Marks the note printed (IMP_OK 1) unless it is already; true when this
// call did. The caller commits.
bool markPrinted(db::Transaction& transaction, qint64 key);

// The units of the product a note may still sell: those in stock, and the
// stored active note's own (NoteKey), less those its list already sells.
std::vector<StockUnit> unitsForSale(db::Transaction& transaction, qint64 product, std::optional<qint64> noteKey,
                                    const NoteItemList& listed);

enum class StockMove { Take, GiveBack };

// Takes (or gives back) the stock of every stored item of the note, and its
// serial units, in the caller's transaction; the caller commits. An item
// whose product is gone moves nothing. A unit to take that has left the
// stock meanwhile (sold elsewhere) throws DbError naming it.
void moveNoteStock(db::Transaction& transaction, qint64 codPedidos, StockMove move);

// The island's coupons ("2D") took stock only for their shop rows, by
// reference; their fuel rows were taken by the fuelings themselves and a
// sold serial unit moved no stock. Gives back what a coupon took, in the
// caller's transaction.
void giveBackCouponStock(db::Transaction& transaction, qint64 codPedidos);

// Cancels an active note: its state becomes 'S' and its items give their
// stock back. Commits. False when the note was not active any more (another
// station cancelled or deleted it): nothing changed.
bool cancelNote(db::Transaction& transaction, qint64 codPedidos);

// Re-enables a cancelled note: 'N', and its items take their stock again.
// Commits. False when the note was not cancelled any more.
bool enableNote(db::Transaction& transaction, qint64 codPedidos);

// Deletes a note or a listed coupon with its items, giving back the stock
// it holds (none for a cancelled note). Commits. False when it was gone.
bool deleteNote(db::Transaction& transaction, qint64 codPedidos);

// The next note number and form control number, [NOTAFISCAL] NumNota and
// ControleForm of the back office's configuration file (1 when absent),
// shown with six digits ("000001").
class NoteCounters {
 public:
  static NoteCounters load();
  QString nextNumber() const;
  QString nextControl() const;
  // Both go one up, the number past Stored (the number the save stored,
  // which another station may have moved on), and the file is written (it
  // throws when it cannot be: the counters have gone up all the same).
  void advance(const QString& stored = {});

 private:
  long long number_ = 1, control_ = 1;
};

}  // namespace vexo::fiscal
