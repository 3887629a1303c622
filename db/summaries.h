#pragma once
// The daily summaries of fuelings and sold items (db/summaries.sql), which
// triggers keep for every writer and the web monitor's pages read.
#include <QString>

#include "shared/db/connection.h"

namespace vexo::db {

// The summaries script as built into the program.
const QString& summariesScript();

// Whether the database has the summaries (their tables and triggers).
bool hasSummaries(const Attachment& attachment);

// Adds the summaries to a station database made before them and fills them
// from the fuelings and sold items already there. Writers may go on
// meanwhile: the triggers count from the moment they are committed, and the
// filling adds, from one snapshot, the rows of that snapshot less what the
// triggers had summed in it. Returns false, changing nothing, when the
// database has them already. Throws DbError.
bool addSummaries(const Attachment& attachment);

// The filling step alone: adds to the summaries, from one snapshot, the
// rows of that snapshot less what the summaries already hold of them.
// Right whenever the triggers were active all along or not at all since
// the last filling (bulk loads with the triggers off, then this).
void fillSummaries(const Attachment& attachment);

}  // namespace vexo::db
