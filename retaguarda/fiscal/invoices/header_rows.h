#pragma once
// What both notes' stores do with a note's header row: write it from its
// columns' values, stamp who changed it, and refuse a save over a row that
// another station changed since this one read it. Table and column names
// are the stores' own constants.
#include <QDateTime>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "base/clock/clock.h"
#include "shared/db/error.h"
#include "shared/db/transaction.h"
#include "shared/db/value.h"

namespace vexo::fiscal {

// Who changed the rows, and when.
struct AuditStamp {
  int user = 0, sector = 0;
  QDateTime now = vexo::clock().now();
};

// Inserts the row and returns the key its insert gave it.
qint64 insertHeaderRow(db::Transaction& transaction, const QString& table, const QString& keyColumn,
                       const db::Params& row);
// Writes the row's columns over the stored row with this key.
void updateHeaderRow(db::Transaction& transaction, const QString& table, const QString& keyColumn, qint64 key,
                     db::Params row);
// The columns every save stamps (ULTATUAL, ULTATUALCODSETORUSER,
// ULTATUALCODSETOR) set into Row.
void stampHeaderRow(db::Params& row, const AuditStamp& stamp);

// A save refused because another station saved the row after this one read
// it: the stored row as the other left it, for the box that shows it.
class ChangedElsewhere : public db::DbError {
 public:
  explicit ChangedElsewhere(db::Row stored);
  const db::Row& stored() const { return stored_; }

 private:
  db::Row stored_;
};

// When Error is such a refusal, the box that says so (as the registrations'
// box): when the other station saved the note, the Shown columns (caption,
// column) as it left them, and that this clerk's values are still there.
// False for any other error.
bool tellChangedElsewhere(const std::exception& error, const std::vector<std::pair<QString, QString>>& shown);

// Throws ChangedElsewhere when the row's ULTATUAL is no longer ReadStamp,
// the one it had when it was read (the datasets' rule, shared/data); no
// stamp read, no check. Call it after the row is locked, so that no other save
// slips in between.
void refuseIfChangedSince(db::Transaction& transaction, const QString& table, const QString& keyColumn, qint64 key,
                          const std::optional<db::Value>& readStamp);

}  // namespace vexo::fiscal
