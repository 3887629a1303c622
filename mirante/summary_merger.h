#pragma once
// Keeps the daily summaries few while the web monitor runs: every writer's
// fueling and sold item adds a row of its own (db/summaries.sql), and this
// folds them, every `interval`, into one row per day and keys, on a
// connection of its own; once a day at a quiet hour it also recomputes the
// indexes' statistics (daily_statistics.h). A failed merge is logged and
// tried again at the next turn.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "mirante/daily_statistics.h"
#include "shared/db/connection.h"

namespace vexo::mirante {

class SummaryMerger {
 public:
  // The database to merge in; the function may throw (a setting that
  // cannot work), which is logged like a failed merge.
  using Database = std::function<db::ConnectionParams()>;

  SummaryMerger(Database database, std::chrono::milliseconds interval);
  ~SummaryMerger();
  SummaryMerger(const SummaryMerger&) = delete;
  SummaryMerger& operator=(const SummaryMerger&) = delete;

 private:
  void mergeOnce();

  Database database_;
  db::Attachment attachment_;
  DailyStatistics statistics_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts when the rest is ready
};

}  // namespace vexo::mirante
