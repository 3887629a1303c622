#pragma once
// The unique keys of the forecourt numbers (pumps, tanks, nozzles of a pump)
// and of product references. The creation script has them; a database made
// before they were there gets them here, once its duplicate rows are listed.
#include <QString>
#include <QStringList>
#include <vector>

#include "shared/db/connection.h"
#include "shared/db/transaction.h"

namespace vexo::db {

struct UniqueKey {
  QString name;     // "UQ_BOMBA_ID_BOMBA"
  QString table;    // "BOMBA"
  QString columns;  // "ID_BOMBA", or "COD_BOMBA, ID_BICO"
  QString key;      // the table's own key, which names the rows ("COD_BOMBA")
};

const std::vector<UniqueKey>& stationUniqueKeys();

// One value that several rows share.
struct DuplicateValue {
  QString values;  // "3", or "1, 2" for two columns
  QString rows;    // the rows' keys, "4, 7"
  qint64 count = 0;
};

bool hasConstraint(Transaction& transaction, const QString& name);
std::vector<DuplicateValue> duplicatesOf(Transaction& transaction, const UniqueKey& key);

struct UniqueKeysReport {
  QStringList added;    // keys the database got now
  QStringList present;  // keys it had
  // Keys left out because rows share a value, with those values.
  std::vector<std::pair<UniqueKey, std::vector<DuplicateValue>>> refused;
};

// Adds every missing key whose table has no duplicates; the others are
// reported with their duplicates, to be mended before a new run.
UniqueKeysReport addUniqueKeys(const Attachment& attachment);

// The report as the creation tool prints it.
QString describe(const UniqueKeysReport& report);

}  // namespace vexo::db
