/*
 * Runs submitted searches on worker threads plus one watcher thread, all under one mutex. submit
 * queues a job with its deadline; a worker moves the fairest runnable one from the waiting list to
 * the running list, runs it unlocked and keeps per-address counts; the watcher expires waiting
 * jobs and cancels running ones as their deadlines pass. stop, which the destructor also runs,
 * expires whatever still waits and joins the threads once their current searches return.
 */
#include "mirante/search_queue.h"

#include <algorithm>

namespace vexo::mirante {

SearchQueue::SearchQueue(SearchLimits limits) : limits_(limits) {
  for (int i = 0; i < std::max(1, limits_.threads); ++i) threads_.emplace_back([this] { work(); });
  threads_.emplace_back([this] { watch(); });
}

SearchQueue::~SearchQueue() { stop(); }

bool SearchQueue::submit(Job job) {
  std::lock_guard lock(mutex_);
  if (stopping_) return false;
  // The limit counts from submission, so time spent waiting uses it up.
  const Clock::time_point deadline = Clock::now() + limits_.timeLimit;
  ++addresses_[job.address].waiting;
  waiting_.push_back({std::move(job), deadline});
  workReady_.notify_one();
  // The watcher is woken only when the new deadline comes before the one it sleeps until.
  if (deadline < watchingUntil_) deadlineAhead_.notify_one();
  return true;
}

std::list<SearchQueue::Entry>::iterator SearchQueue::nextRunnable() {
  // With more than one thread and only one free, that last thread goes only to an address with
  // nothing running and no other search waiting.
  const bool lastThread = limits_.threads > 1 && int(running_.size()) == limits_.threads - 1;
  auto chosen = waiting_.end();
  const Turns* chosenTurns = nullptr;
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    const Turns& turns = addresses_[it->job.address];
    if (turns.running >= std::max(1, limits_.perAddress)) continue;
    if (lastThread && (turns.running > 0 || turns.waiting > 1)) continue;
    // Among the rest, fewest running wins, then the earliest last start; on a tie the first in
    // queue stays: running counts 1 and 1 with last starts 5 and 8 pick the one at 5.
    if (chosenTurns &&
        std::tie(turns.running, turns.lastStart) >= std::tie(chosenTurns->running, chosenTurns->lastStart))
      continue;
    chosen = it;
    chosenTurns = &turns;
  }
  return chosen;
}

void SearchQueue::forgetIdle(const std::string& address) {
  const auto found = addresses_.find(address);
  if (found != addresses_.end() && found->second.running == 0 && found->second.waiting == 0) addresses_.erase(found);
}

void SearchQueue::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    workReady_.wait(lock, [this] { return stopping_ || nextRunnable() != waiting_.end(); });
    if (stopping_) return;
    running_.splice(running_.end(), waiting_, nextRunnable());
    // splice moves the node itself, so this iterator stays valid in running_ while the job runs
    // and the watcher may mark it.
    const auto entry = std::prev(running_.end());
    Turns& turns = addresses_[entry->job.address];
    --turns.waiting;
    ++turns.running;
    turns.lastStart = ++starts_;
    lock.unlock();
    entry->job.run();
    lock.lock();
    --addresses_[entry->job.address].running;
    const std::string address = entry->job.address;
    running_.erase(entry);
    forgetIdle(address);
    // A search its address held back is this thread's next one: the loop
    // takes it without a wake-up.
  }
}

// Ends what passed its time limit, as soon as it passes.
void SearchQueue::watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const auto now = Clock::now();
    std::vector<Job> expired;    // waiting: they never run
    std::vector<Job> cancelled;  // running: copies, as their entries go when they return
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (it->deadline > now) {
        ++it;
        continue;
      }
      const std::string address = it->job.address;
      expired.push_back(std::move(it->job));
      it = waiting_.erase(it);
      --addresses_[address].waiting;
      forgetIdle(address);
    }
    for (Entry& e : running_)
      if (!e.expired && e.deadline <= now) {
        e.expired = true;
        cancelled.push_back(e.job);
      }
    if (!expired.empty() || !cancelled.empty()) {
      // The callbacks run unlocked so one that calls back into the queue does not deadlock; the
      // scan then starts over, as time passed meanwhile.
      lock.unlock();
      for (Job& job : expired) job.expire(false);
      for (Job& job : cancelled) {
        job.expire(true);
        if (job.cancel) job.cancel();
      }
      lock.lock();
      continue;
    }
    watchingUntil_ = Clock::time_point::max();
    for (const Entry& e : waiting_) watchingUntil_ = std::min(watchingUntil_, e.deadline);
    for (const Entry& e : running_)
      if (!e.expired) watchingUntil_ = std::min(watchingUntil_, e.deadline);
    if (watchingUntil_ == Clock::time_point::max()) deadlineAhead_.wait(lock);
    else deadlineAhead_.wait_until(lock, watchingUntil_);
  }
}

void SearchQueue::stop() {
  std::list<Entry> waiting;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    waiting.swap(waiting_);
  }
  workReady_.notify_all();
  deadlineAhead_.notify_all();
  for (Entry& e : waiting) e.job.expire(false);
  for (std::thread& t : threads_) t.join();  // a running search finishes first
}

}  // namespace vexo::mirante
