/*
 * Caches the character length of each text column per table, for the life of the program, read
 * from the RDB$ system tables. One mutex is shared by all callers.
 */
#include "retaguarda/fiscal/invoices/column_lengths.h"

#include <mutex>

namespace vexo::fiscal {

const std::map<QString, int>& columnLengths(db::Transaction& transaction, const QString& table) {
  static std::mutex guard;
  static std::map<QString, std::map<QString, int>> known;
  // The lock covers the lookup, the read and the insert, so two threads never read or fill the
  // cache at once.
  std::lock_guard lock(guard);
  auto it = known.find(table);
  if (it != known.end()) return it->second;
  std::map<QString, int> lengths;
  for (const db::Row& r :
       transaction.select("select trim(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS RF "
                          "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                          "where RF.RDB$RELATION_NAME = :TABLE and F.RDB$CHARACTER_LENGTH is not null "
                          "and F.RDB$FIELD_TYPE in (14, 37)",
                          {{"TABLE", table}}))
    lengths[r[0].toString()] = r[1].toInt();
  if (lengths.empty()) return known[QString()];  // not read: nothing is clamped, and it is read again next time
  // References into a std::map stay valid while other tables are added, so callers may keep the
  // map returned.
  return known[table] = std::move(lengths);
}

}  // namespace vexo::fiscal
