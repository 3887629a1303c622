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

  ReadyConnections(Database database, std::vector<QString> statements, int count,
                   std::chrono::milliseconds retry = std::chrono::seconds(5));
  ~ReadyConnections();
  ReadyConnections(const ReadyConnections&) = delete;
  ReadyConnections& operator=(const ReadyConnections&) = delete;

  // A ready connection to the database of `params`; nothing when none is
  // ready (or the ready ones are of a database no longer configured).
  std::optional<TDataModule1::Ready> take(const db::ConnectionParams& params);
  // How many are ready now.
  int ready() const;

 private:
  void keepReady();

  const Database database_;
  const std::vector<QString> statements_;
  const int count_;
  const std::chrono::milliseconds retry_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<TDataModule1::Ready> ready_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts when the rest is ready
};

}  // namespace vexo::mirante
