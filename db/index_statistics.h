#pragma once
// Firebird plans every statement on each index's selectivity, which it
// computes when the index is made (on a new station: of empty tables) and
// never again by itself. A station that grows day by day through the
// programs would keep those figures for years; so the web monitor's service
// recomputes them once a day at a quiet hour, and vexo-createdb --upgrade
// does it too, as a backup and restore would.
#include <QtGlobal>

#include "shared/db/connection.h"

namespace vexo::db {

struct StatisticsReport {
  int indexes = 0;  // how many were recomputed
  qint64 milliseconds = 0;
};

// Recomputes the selectivity of every active index of the station's own
// tables (the engine's own are left alone). Throws DbError.
StatisticsReport recomputeIndexStatistics(const Attachment& attachment);

}  // namespace vexo::db
