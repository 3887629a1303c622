#pragma once
// The characters each text column of a table holds, so that an entry never
// takes more than its column stores.
#include <QString>
#include <map>

#include "shared/db/transaction.h"

namespace vexo::fiscal {

// VARCHAR and CHAR columns, read once per table from the database's own catalogue.
const std::map<QString, int>& columnLengths(db::Transaction& transaction, const QString& table);

}  // namespace vexo::fiscal
