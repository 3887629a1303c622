#pragma once
// A note's header row written from its columns' values, for the stores of
// both notes. Table and column names are the stores' own constants.
#include <QString>

#include "shared/db/transaction.h"
#include "shared/db/value.h"

namespace vexo::fiscal {

// Inserts the row and returns the key its insert gave it.
qint64 insertHeaderRow(db::Transaction& transaction, const QString& table, const QString& keyColumn,
                       const db::Params& row);
// Writes the row's columns over the stored row with this key.
void updateHeaderRow(db::Transaction& transaction, const QString& table, const QString& keyColumn, qint64 key,
                     db::Params row);

}  // namespace vexo::fiscal
