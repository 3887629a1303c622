#pragma once
// The monitor's connection to the station database, made again when it is
// lost (the server restarted, the network went away). An outage is told
// once: one console line and one error, the box of the pass that found it.
// Until the connection is back, work fails with AlreadyReported (no box)
// and a new connection is tried at most every kRetryInterval, so the poll
// never waits on a dead server pass after pass.
//
//   DatabaseLink link(dm.IBDatabase1(), [params] { return db::Attachment::connect(params); });
//   link.run([&](const db::Attachment& database, bool again) { ... });
#include <QDateTime>
#include <chrono>
#include <functional>

#include "shared/db/connection.h"

namespace vexo::monitoria {

class DatabaseLink {
 public:
  using Connect = std::function<db::Attachment()>;
  // `again`: the work ran before on a connection that was lost meanwhile,
  // maybe after its commit went through.
  using Work = std::function<void(const db::Attachment& database, bool again)>;
  static constexpr std::chrono::seconds kRetryInterval{5};

  // `connect` makes a new connection with the program's settings; without
  // it the link never connects again and passes every error on.
  explicit DatabaseLink(db::Attachment database, Connect connect = {});

  // Runs the work on the connection. When the connection turns out lost, it
  // is made again at once and the work runs again on the new one; when it
  // cannot be made, the outage's error is thrown.
  void run(const Work& work);

  // The connection as it is now (for reads that report their own errors).
  const db::Attachment& database() const { return database_; }
  bool down() const { return down_; }

 private:
  bool attemptDue() const;
  bool reconnect();

  db::Attachment database_;
  Connect connect_;
  bool down_ = false;
  QDateTime nextAttempt_;
};

}  // namespace vexo::monitoria
