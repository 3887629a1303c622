#pragma once
// The writes of the inventory windows on the station database, apart from
// the windows: the generation of an inventory's items from the products,
// the removal of its items, and the three bulk commands on one inventory.
// Each runs in the caller's transaction; the caller commits.
#include <QDateTime>

#include "shared/db/transaction.h"
#include "shared/db/value.h"

namespace vexo::fiscal {

// The products an inventory still gets one item of: every product with key
// above 0 that it does not list yet.
qint64 productCount(db::Transaction& transaction, const db::Value& inventory);

// One item per product with key above 0: its reference, name, possession
// and possessor, its stock as the quantity, its cost price as the unit value
// and stock × cost as the item's total, stamped with the inventory's date
// (record 74 of the SINTEGRA file needs one). A product the inventory
// lists already keeps its item and gets no second one.
void generateItems(db::Transaction& transaction, const db::Value& inventory, const db::Value& date);

void deleteItems(db::Transaction& transaction, const db::Value& inventory);

// Items of the inventory with a negative quantity get quantity and total 0.
void zeroNegativeQuantities(db::Transaction& transaction, const db::Value& inventory);
// Removes the inventory's items whose quantity is 0 or less.
void deleteItemsWithoutQuantity(db::Transaction& transaction, const db::Value& inventory);
// Removes the inventory's items whose total is 0 or less.
void deleteItemsWithoutTotal(db::Transaction& transaction, const db::Value& inventory);

}  // namespace vexo::fiscal
