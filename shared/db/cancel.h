#pragma once
// Stopping a statement from another thread (a web search past its time).
#include <cstdint>

#include "shared/db/connection.h"

namespace vexo::db {

// Stops the statement that another thread runs on the attachment: it fails
// with DbError ("operation was cancelled"). The one call that may come from
// another thread while the attachment is in use; nothing when no statement
// runs or the attachment is closed.
//
// The server may hold this cancel back: one that reaches it together with
// the statement's own request waits behind that statement, as do the
// cancels after it. cancelStatementOf() reaches the statement all the same.
void cancelOperation(const Attachment& attachment) noexcept;

// The attachment's number on the server (CURRENT_CONNECTION), by which the
// monitoring tables know it. Throws DbError.
std::int64_t connectionIdOf(const Attachment& attachment);

// Stops the statement that the server's attachment `connectionId` runs, from
// `other`, a connection of the same login (a login may stop the statements
// of its own attachments): through the monitoring tables. Throws DbError.
void cancelStatementOf(const Attachment& other, std::int64_t connectionId);

}  // namespace vexo::db
