/*
 * Recomputes the index statistics on the first call within the quiet hour of a day not yet
 * handled, and logs either the index count and time taken or the database error.
 */
#include "mirante/daily_statistics.h"

#include "base/clock/clock.h"
#include "db/index_statistics.h"
#include "shared/db/error.h"
#include "shared/log/console_log.h"

namespace vexo::mirante {

void DailyStatistics::runIfDue(const db::Attachment& attachment) {
  const QDateTime now = clock().now();
  // A call at 04:00 is skipped, so a day with no call during 03:00–03:59 gets no recompute.
  if (now.time().hour() != kQuietHour || lastDay_ == now.date()) return;
  lastDay_ = now.date();  // once a day, whatever comes of it
  try {
    const db::StatisticsReport report = db::recomputeIndexStatistics(attachment);
    consoleLog(QStringLiteral("estatísticas dos índices recalculadas: %1 índice(s) em %2 ms")
                   .arg(report.indexes)
                   .arg(report.milliseconds));
  } catch (const db::DbError& e) {
    consoleLog(QStringLiteral("estatísticas dos índices: o recálculo falhou (fica para amanhã): ") + e.message());
  }
}

}  // namespace vexo::mirante
