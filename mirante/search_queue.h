#pragma once
// The pages' searches, on threads of their own apart from the HTTP layer's:
// a slow search never holds up a request that needs no database. At most
// `threads` searches run at once in all, and `perAddress` of them for one
// client address. A free thread takes the turn of the address that runs
// fewest searches, then of the one that started one longest ago, then the
// search that came first: a client that floods the server waits behind the
// others, never they behind it. The last free thread (of two or more) is
// kept for an address that asks for one search alone, so that clients
// searching at once from many addresses never take every thread from a
// user who searches now and then. Waiting searches hold no thread, and each
// search ends `timeLimit` after its arrival: a waiting one never runs, a
// running one is cancelled.
#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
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
  int threads = int(std::max(1u, std::thread::hardware_concurrency()));  // the processors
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
  // Under the lock: the waiting job whose turn it is (see above); end()
  // when no address with a waiting job has room.
  std::list<Entry>::iterator nextRunnable();
  // Under the lock: forgets the address's turns once it has no search.
  void forgetIdle(const std::string& address);

  const SearchLimits limits_;
  std::mutex mutex_;
  // Each wakes only the threads that have something to do: a search thread
  // per search, the watch only for a deadline earlier than its own.
  std::condition_variable workReady_, deadlineAhead_;
  Clock::time_point watchingUntil_ = Clock::time_point::max();
  std::list<Entry> waiting_, running_;
  // Of the addresses with searches waiting or running: how many run and
  // wait, and when the last of them started (a count of starts).
  struct Turns {
    int running = 0;
    int waiting = 0;
    std::uint64_t lastStart = 0;
  };
  std::map<std::string, Turns> addresses_;
  std::uint64_t starts_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;  // last: they start when the rest is ready
};

}  // namespace vexo::mirante
