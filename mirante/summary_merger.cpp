/*
 * Merges the daily summaries on a thread started by the constructor: once at once, then every
 * interval until the destructor sets stopping_ and wakes it. The connection opens on first use and
 * is reused across turns.
 */
#include "mirante/summary_merger.h"

#include "db/summaries.h"
#include "mirante/settings.h"
#include "shared/db/error.h"

namespace vexo::mirante {

SummaryMerger::SummaryMerger(Database database, std::chrono::milliseconds interval)
    : database_(std::move(database)), thread_([this, interval] {
        std::unique_lock lock(mutex_);
        // Merging runs unlocked. The wait's predicate means a stop requested meanwhile ends the
        // loop without waiting a further interval.
        do {
          lock.unlock();
          mergeOnce();
          lock.lock();
        } while (!wake_.wait_for(lock, interval, [this] { return stopping_; }));
      }) {}

SummaryMerger::~SummaryMerger() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined before closing, since the thread uses attachment_.
  thread_.join();
  try {
    attachment_.close();
  } catch (const std::exception&) {
  }
}

void SummaryMerger::mergeOnce() {
  try {
    if (!attachment_.isOpen()) attachment_ = db::Attachment::connect(database_());
    const db::CompactReport report = db::compactSummaries(attachment_);
    if (report.skipped) consoleLog(QStringLiteral("resumos: %1 dia(s) ficaram para a próxima vez").arg(report.skipped));
    statistics_.runIfDue(attachment_);
  } catch (const db::DbError& e) {
    consoleLog(QStringLiteral("resumos: a consolidação falhou: ") + e.message());
    // Dropped so the next turn reconnects.
    attachment_ = db::Attachment();
  } catch (const std::exception& e) {
    consoleLog(QStringLiteral("resumos: a consolidação falhou: ") + QString::fromUtf8(e.what()));
    attachment_ = db::Attachment();
  }
}

}  // namespace vexo::mirante
