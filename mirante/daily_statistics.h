#pragma once
// The indexes' statistics recomputed once a day at a quiet hour (see
// db/index_statistics.h), on the summary merger's connection and turn: the
// first turn within the quiet hour of a day that has not had them yet.
// A failure is logged and left for the next day (a login that may not
// recompute them would otherwise fill the log all through the hour).
#include <QDate>

#include "shared/db/connection.h"

namespace vexo::mirante {

class DailyStatistics {
 public:
  static constexpr int kQuietHour = 3;  // 03:00 to 03:59, by the station's clock

  // Recomputes them when it is time; says so in the log, and what failed.
  void runIfDue(const db::Attachment& attachment);

 private:
  QDate lastDay_;
};

}  // namespace vexo::mirante
