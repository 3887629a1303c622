/*
 * Records the pumps' sales on a worker thread. record stores one job per pump under the mutex and
 * wakes the worker. The worker takes the job due first, attempts it through the link without
 * holding the lock, and then stores the outcome, unless the pump was handed a newer sale
 * meanwhile. Failures push the job's due time later and queue notices, which takeNotices hands to
 * the poll. The destructor asks the worker to stop, cuts the link if it does not stop in time, and
 * joins it.
 */
#include "monitoria/forecourt/recording_queue.h"

#include "monitoria/forecourt/bicoenc_recorder.h"
#include "monitoria/forecourt/zelt_utils.h"

namespace vexo::monitoria {
namespace {

// How long a shutting program waits for the recording under way before it
// cuts the connection under it.
constexpr std::chrono::milliseconds kShutdownPatience{300};

}  // namespace

RecordingQueue::RecordingQueue(db::Attachment connected, db::DatabaseLink::Connect connect, db::LinkOptions options)
    : link_(std::move(connected), std::move(connect), options), worker_([this] { work(); }) {}

RecordingQueue::~RecordingQueue() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  // A recording held by a silent link must not hold the program's end.
  if (!wake_.wait_for(lock, kShutdownPatience, [this] { return stopped_; })) link_.interrupt();
  lock.unlock();
  worker_.join();
}

bool RecordingQueue::record(const std::vector<Fueling>& sale, bool mayBeRecorded) {
  std::lock_guard lock(mutex_);
  const int pump = sale.front().pump;
  // A new sale replaces any job still waiting for the pump. The bumped sequence lets work() drop
  // the outcome of an attempt already under way for the old one.
  jobs_[pump] = Job{++sequence_, sale, mayBeRecorded, Clock::now(), {}, false};
  recorded_[pump] = false;
  wake_.notify_all();
  // Always false: nothing is recorded by the time this returns, so the caller asks recorded() on
  // later passes.
  return false;
}

bool RecordingQueue::recorded(int pump) {
  std::lock_guard lock(mutex_);
  auto it = recorded_.find(pump);
  // A pump that was never handed a sale counts as recorded.
  return it == recorded_.end() || it->second;
}

std::vector<FuelingRecorder::Notice> RecordingQueue::takeNotices() {
  std::lock_guard lock(mutex_);
  return std::exchange(notices_, {});
}

std::size_t RecordingQueue::waiting() const {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

void RecordingQueue::work() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // The job due first; the pumps' sales go in the order they are due.
    auto next = jobs_.end();
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
      if (next == jobs_.end() || it->second.due < next->second.due) next = it;
    if (next == jobs_.end()) {
      wake_.wait(lock);
      continue;
    }
    if (next->second.due > Clock::now()) {
      wake_.wait_until(lock, next->second.due);
      continue;
    }
    const int pump = next->first;
    // A copy, so the attempt can run unlocked while record() may replace the map's entry.
    Job job = next->second;
    lock.unlock();
    const Outcome outcome = attempt(pump, job);
    lock.lock();
    auto now = jobs_.find(pump);
    if (now == jobs_.end() || now->second.sequence != job.sequence) continue;  // handed over anew meanwhile
    if (outcome == Outcome::Recorded) {
      jobs_.erase(now);
      recorded_[pump] = true;
      continue;
    }
    // Keeps what attempt() set on the copy: the next due time, mayBeRecorded, and the failure
    // run's start and notice.
    now->second = job;
    if (outcome == Outcome::Down)  // every sale waits for the link's next attempt
      for (auto& [number, waiting] : jobs_)
        waiting.due = std::max(waiting.due, Clock::now() + link_.options().retryInterval);
  }
  // Set under the lock so the destructor's wait_for can see it; if that wait runs out first, the
  // destructor interrupts the link instead.
  stopped_ = true;
  wake_.notify_all();
}

RecordingQueue::Outcome RecordingQueue::attempt(int pump, Job& job) {
  try {
    link_.run([&](const db::Attachment& database, bool again) {
      // A sale is passed as one that may be recorded already when the link runs the call again, as
      // well as when it was flagged so.
      BicoencRecorder(database).record(job.sale, job.mayBeRecorded || again);
    });
    return Outcome::Recorded;
  } catch (const db::LinkDown& down) {
    if (down.interrupted()) job.mayBeRecorded = true;  // its commit may have gone through
    if (down.newOutage()) notify(0, DatabaseOutageToStr(), down);
    return Outcome::Down;
  } catch (const db::DbError& error) {
    // A lock conflict is retried every kLockRetry and told only after kLockPatience of failures in
    // a row. Other failures pass a zero patience, so they are told on the first failure.
    if (error.isLockConflict()) fail(pump, job, error, kLockRetry, kLockPatience);
    else fail(pump, job, error, kFailureRetry, {});
  } catch (const std::exception& error) {
    fail(pump, job, error, kFailureRetry, {});
  }
  return Outcome::Failed;
}

void RecordingQueue::fail(int pump, Job& job, const std::exception& error, Clock::duration retry,
                          Clock::duration patience) {
  const auto now = Clock::now();
  // For example, with lock conflicts at 0, 0.5, ... 3 s: the notice comes on the attempt at 3 s,
  // since 3 s is not less than the patience. told keeps it to one notice per job.
  if (job.firstFailure == Clock::time_point{}) job.firstFailure = now;
  job.due = now + retry;
  if (job.told || now - job.firstFailure < patience) return;
  job.told = true;
  notify(pump, SaleFailureToStr(pump, error), error);
}

void RecordingQueue::notify(int pump, const QString& text, const std::exception& cause) {
  // attempt() runs without mutex_, so the lock is taken here, and only for the push.
  LogFailure(text, cause);
  std::lock_guard lock(mutex_);
  notices_.push_back({pump, text});
}

}  // namespace vexo::monitoria
