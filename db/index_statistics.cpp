/*
 * Lists the station's active indexes, ordered by table and name, and runs SET STATISTICS on each
 * in one transaction, reporting how many and the elapsed milliseconds.
 */
#include "db/index_statistics.h"

#include <QElapsedTimer>

#include "shared/db/transaction.h"

namespace vexo::db {

StatisticsReport recomputeIndexStatistics(const Attachment& attachment) {
  QElapsedTimer timer;
  timer.start();
  StatisticsReport report;
  Transaction transaction(attachment);
  const std::vector<Row> indexes = transaction.select(
      "select trim(RDB$INDEX_NAME) from RDB$INDICES\n"
      "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and coalesce(RDB$INDEX_INACTIVE, 0) = 0\n"
      "order by RDB$RELATION_NAME, RDB$INDEX_NAME");
  for (const Row& index : indexes) {
    // The name comes from the engine's own catalogue, quoted as an identifier.
    QString name = index[0].toString();
    // Doubling any double quote keeps the name one quoted identifier.
    transaction.executeDdl("SET STATISTICS INDEX \"" + name.replace('"', "\"\"") + "\"");
    ++report.indexes;
  }
  transaction.commit();
  report.milliseconds = timer.elapsed();
  return report;
}

}  // namespace vexo::db
