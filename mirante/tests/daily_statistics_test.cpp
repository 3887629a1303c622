// The service's daily recomputation of the indexes' statistics: only within
// the quiet hour, once a day, said in the log, and so is a failure.
#include <gtest/gtest.h>

#include "base/testing/manual_clock.h"
#include "db/testing/fresh_database.h"
#include "mirante/daily_statistics.h"
#include "shared/db/db.h"

namespace vexo::mirante {
namespace {

TEST(DailyStatistics, RecomputesOnceADayWithinTheQuietHour) {
  db::testing::FreshDatabase fresh;
  db::Attachment station = db::Attachment::connect(fresh.embedded());
  auto addFuelings = [&](int count) {
    db::Transaction t(station);
    // A single execute block inserts all `count` rows in one statement. The expected
    // selectivities, 1/100 and then 1/200, follow the row count present at each recomputation.
    t.executeDdl(QString("execute block as declare n integer = 0; begin while (n < %1) do begin "
                         "insert into BICOENC (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, NIVEL_PRECO, LITROS, "
                         "DATAHORA) values (1, 1, 1, 1, 1, 10, current_timestamp); n = n + 1; end end")
                     .arg(count));
    t.commit();
  };
  auto selectivity = [&] {
    db::Transaction t(station);
    // The selectivity stays 0 until statistics are first computed, so it shows whether a
    // recomputation actually ran.
    const double value =
        t.scalar("select RDB$STATISTICS from RDB$INDICES where RDB$INDEX_NAME = 'IX_BICOENC_BICO_ULTIMO'").toDouble();
    t.commit();
    return value;
  };
  DailyStatistics statistics;
  auto runIfDue = [&] {
    ::testing::internal::CaptureStderr();
    statistics.runIfDue(station);
    return QString::fromStdString(::testing::internal::GetCapturedStderr());
  };

  addFuelings(100);
  // 2:59 is one minute before 3:00:30, which the next check accepts.
  vexo::testing::ManualClock clock(QDateTime(QDate(2026, 12, 17), QTime(2, 59)));
  EXPECT_TRUE(runIfDue().isEmpty());
  EXPECT_EQ(selectivity(), 0) << "before the quiet hour";

  clock.moment = QDateTime(QDate(2026, 12, 17), QTime(3, 0, 30));
  EXPECT_TRUE(runIfDue().contains("estatísticas dos índices recalculadas"));
  EXPECT_NEAR(selectivity(), 1.0 / 100, 1e-6);

  addFuelings(100);
  // It is the same day, so there is no second run. The 200 rows still read 1/100.
  clock.moment = QDateTime(QDate(2026, 12, 17), QTime(3, 40));
  EXPECT_TRUE(runIfDue().isEmpty()) << "once a day";
  clock.moment = QDateTime(QDate(2026, 12, 18), QTime(14, 0));
  EXPECT_TRUE(runIfDue().isEmpty()) << "the next day, outside the quiet hour";
  EXPECT_NEAR(selectivity(), 1.0 / 100, 1e-6);

  // The first quiet-hour check on the 19th recomputes over 200 rows, giving 1/200.
  clock.moment = QDateTime(QDate(2026, 12, 19), QTime(3, 15));
  EXPECT_TRUE(runIfDue().contains("estatísticas dos índices recalculadas"));
  EXPECT_NEAR(selectivity(), 1.0 / 200, 1e-6);

  // A failure (here the connection gone) is told, and left for the next day.
  station.close();
  clock.moment = QDateTime(QDate(2026, 12, 20), QTime(3, 0));
  EXPECT_TRUE(runIfDue().contains("o recálculo falhou"));
  // The failure at 3:00 counted as the 20th's run, so 3:01 logs nothing.
  clock.moment = QDateTime(QDate(2026, 12, 20), QTime(3, 1));
  EXPECT_TRUE(runIfDue().isEmpty());
}

}  // namespace
}  // namespace vexo::mirante
