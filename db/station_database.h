#pragma once
// Creation of the station database: the script db/station.sql (built into
// this library) run on a new, empty database.
#include <QString>
#include <functional>
#include <vector>

#include "shared/db/connection.h"

namespace vexo::db {

// Called after each statement: how many have run, of how many.
using ScriptProgress = std::function<void(int done, int total)>;

// The creation script as built into the program.
const QString& stationScript();

// The statements of an isql script, without their terminators. "SET TERM"
// changes the terminator (for triggers and procedures); other isql
// settings ("SET SQL DIALECT", "SET NAMES", "SET AUTODDL") are dropped;
// "COMMIT" and "ROLLBACK" stay as statements.
std::vector<QString> splitScript(const QString& script);

// Runs a script the way isql does with AUTODDL on: each schema change is
// committed on its own, data changes are committed at COMMIT and at the end.
// The first failing statement stops the run with DbError, naming it.
void runScript(const Attachment& attachment, const QString& script, const ScriptProgress& progress = {});

// Whether the database has the table, for the upgrade's additions.
bool hasTable(const Attachment& attachment, const QString& table);

// Creates a new station database named by `params` (a file with the embedded
// engine, or a path on a server) and runs the creation script and the
// summaries script (db/summaries.h) on it, and adds the SINTEGRA file's
// indexes (db/sintegra_indexes.h). The
// database is UTF8 with the UNICODE collation; its owner is `params.user`.
// Throws DbError; a database left half made is dropped again.
void createStationDatabase(const ConnectionParams& params, const CreateOptions& options = {},
                           const ScriptProgress& progress = {});

// The serial units of the outgoing notes (db/note_units.sql), run after the
// creation script.
const QString& noteUnitsScript();
// Adds them to a station database made before them; false, changing
// nothing, when they are there. Throws DbError.
bool addNoteUnits(const Attachment& attachment);

}  // namespace vexo::db
