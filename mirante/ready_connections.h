#pragma once
// Database connections opened ahead for the sessions' first searches. A
// new connection pays its attachment and the first preparing of the pages'
// statements (the tables' and the collation's metadata on that
// connection): some tens of milliseconds alone, several times that when
// many sessions connect at once. A thread of its own keeps `count` of them
// ready (attached, the pages' statements prepared, no transaction
// running); a session's first search takes one, which becomes its own
// connection, and the thread opens the next. A failure is logged and tried
// again a few seconds later; meanwhile sessions connect themselves.
// One kept ready for `maxAge` is opened anew: its statements were planned
// on the metadata and index statistics of then (an upgrade or the daily
// statistics may have changed them since), and a connection that idle may
// have been lost.
// Bounded by `room` (the sessions that may still come, each of which takes
// one), the ready connections and the sessions' own together never exceed
// the sessions' ceiling.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "mirante/datamodule_unit.h"

namespace vexo::mirante {

class ReadyConnections {
 public:
  using Database = std::function<db::ConnectionParams()>;
  // How many more sessions the server may have now; none: no bound.
  using Room = std::function<int()>;

  ReadyConnections(Database database, std::vector<QString> statements, int count, Room room = {},
                   std::chrono::milliseconds retry = std::chrono::seconds(5),
                   std::chrono::milliseconds maxAge = std::chrono::minutes(10));
  ~ReadyConnections();
  ReadyConnections(const ReadyConnections&) = delete;
  ReadyConnections& operator=(const ReadyConnections&) = delete;

  // A ready connection to the database of `params`; nothing when none is
  // ready (or the ready ones are of a database no longer configured).
  std::optional<TDataModule1::Ready> take(const db::ConnectionParams& params);

 private:
  using Steady = std::chrono::steady_clock;
  struct Kept {
    TDataModule1::Ready ready;
    Steady::time_point opened;
  };
  void keepReady();
  // Under the lock: how many it keeps ready now.
  int wanted() const;

  const Database database_;
  const std::vector<QString> statements_;
  const int count_;
  const Room room_;
  const std::chrono::milliseconds retry_;
  const std::chrono::milliseconds maxAge_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Kept> ready_;  // the oldest first
  bool stopping_ = false;
  std::thread thread_;  // last: starts when the rest is ready
};

}  // namespace vexo::mirante
