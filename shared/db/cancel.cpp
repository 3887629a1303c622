/*
 * Gets an attachment's connection number on the server and stops a statement running on it from a
 * second attachment. It does this by deleting that statement's rows from MON$STATEMENTS. Each call
 * runs in its own short transaction and commits it.
 */
#include "shared/db/cancel.h"

#include "shared/db/transaction.h"

namespace vexo::db {

std::int64_t connectionIdOf(const Attachment& attachment) {
  Transaction tr(attachment);
  const std::int64_t id = tr.scalar("select CURRENT_CONNECTION from RDB$DATABASE").toInt64();
  tr.commit();
  return id;
}

void cancelStatementOf(const Attachment& other, std::int64_t connectionId) {
  Transaction tr(other);
  tr.execute("delete from MON$STATEMENTS where MON$ATTACHMENT_ID = :id and MON$STATE = 1", {{"id", connectionId}});
  tr.commit();
}

}  // namespace vexo::db
