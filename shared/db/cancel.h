#pragma once
// Stopping a statement from another thread (a web search past its time).
#include "shared/db/connection.h"

namespace vexo::db {

// Stops the statement that another thread runs on the attachment: it fails
// with DbError ("operation was cancelled"). The one call that may come from
// another thread while the attachment is in use; nothing when no statement
// runs or the attachment is closed.
void cancelOperation(const Attachment& attachment) noexcept;

}  // namespace vexo::db
