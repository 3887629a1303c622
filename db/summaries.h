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

enum class SummariesChange {
  None,     // the database has them as they are
  Added,    // it had none
  Rebuilt,  // it had the earlier summaries, which updated rows in place
            // and could count a row twice; they are made again
};

// Adds the summaries to a station database made before them (or replaces
// an earlier form of them) and fills them from the fuelings and sold items
// already there. Writers may go on meanwhile: the triggers count from the
// moment they are committed, and the filling adds, from one snapshot, the
// rows of that snapshot less what the triggers had summed in it. Replacing
// drops tables that the web monitor reads: stop it first. Throws DbError.
SummariesChange addSummaries(const Attachment& attachment);

// Takes every object of the summaries out of the database, of either form.
void dropSummaries(const Attachment& attachment);

// The filling step alone: adds to the summaries, from one snapshot, the
// rows of that snapshot less what the summaries already hold of them.
// Right whenever the triggers were active all along or not at all since
// the last filling (bulk loads with the triggers off, then this).
void fillSummaries(const Attachment& attachment);

struct CompactReport {
  int days = 0;     // days folded
  int skipped = 0;  // days another merge held at the same moment
};

// Folds every day that has deltas into one row per keys, each day in one
// snapshot transaction of its own that deletes exactly the rows it summed:
// writers go on meanwhile, and their rows of a later moment stay for the
// next merge. Throws DbError (a lost connection, missing rights).
CompactReport compactSummaries(const Attachment& attachment);

}  // namespace vexo::db
