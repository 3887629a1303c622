#pragma once
// The fiscal operation codes that came after the first station databases:
// the purchases from a supplier of another state (2102, 2403, 2652), without
// which such a note has no CFOP to choose. New databases get them from
// db/station.sql; the creation tool's upgrade adds to an older one those it
// lacks, worded as that script words them, and leaves every code the station
// already has as it stands.
#include <QStringList>

#include "shared/db/connection.h"

namespace vexo::db {

// Adds the later codes the database lacks; returns them (none when it had
// them all). Throws DbError.
QStringList addLaterCfopCodes(const Attachment& attachment);

}  // namespace vexo::db
