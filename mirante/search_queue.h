#pragma once
// The pages' searches, on threads of their own apart from the HTTP layer's:
// a slow search never holds up a request that needs no database. At most
// `perAddress` searches run at once for one client address (the others
// wait their turn in arrival order, holding no thread), and each search
// ends `timeLimit` after its arrival: a waiting one never runs, a running
// one is cancelled.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexo::mirante {

struct SearchLimits {
  int threads = 8;
  int perAddress = 2;
  std::chrono::milliseconds timeLimit = std::chrono::seconds(10);
};

class SearchQueue {
 public:
  struct Job {
    std::string address;
    std::function<void()> run;             // on a search thread
    std::function<void()> cancel;          // from another thread: ends `run` early
    std::function<void(bool ran)> expire;  // once, past the time limit; `ran`: run has started
  };

  explicit SearchQueue(SearchLimits limits);
  ~SearchQueue();
  SearchQueue(const SearchQueue&) = delete;
  SearchQueue& operator=(const SearchQueue&) = delete;

  // False when the queue has stopped: the job is not taken.
  bool submit(Job job);
  // Expires the waiting jobs and waits for the running ones.
  void stop();

  const SearchLimits& limits() const { return limits_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    Job job;
    Clock::time_point deadline;
    bool expired = false;
  };
  void work();
  void watch();
  // Under the lock: the first waiting job whose address has room.
  std::list<Entry>::iterator nextRunnable();

  const SearchLimits limits_;
  std::mutex mutex_;
  // Each wakes only the threads that have something to do: a search thread
  // per search, the watch only for a deadline earlier than its own.
  std::condition_variable workReady_, deadlineAhead_;
  Clock::time_point watchingUntil_ = Clock::time_point::max();
  std::list<Entry> waiting_, running_;
  std::map<std::string, int> runningPerAddress_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;  // last: they start when the rest is ready
};

}  // namespace vexo::mirante
