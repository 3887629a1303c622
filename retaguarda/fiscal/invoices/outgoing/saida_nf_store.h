#pragma once
// The writes of an outgoing note beyond its own rows: the stock its items
// take, and the listing's cancel, re-enable and delete.
//
// An active note ('N') has taken the stock of each of its stored items; a
// cancelled one ('S') has taken none. Each product is found by its key.
//
// The state changes and the delete are each one unit: the state, the stock
// and the rows are stored together or not at all, and they change the note
// only from the state they expect, so a second station or a retry never
// moves stock twice.
#include "shared/db/transaction.h"

namespace vexo::fiscal {

enum class StockMove { Take, GiveBack };

// Takes (or gives back) the stock of every stored item of the note, in the
// caller's transaction; the caller commits. An item whose product is gone
// moves nothing.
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

}  // namespace vexo::fiscal
