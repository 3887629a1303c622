#pragma once
// A program's connection to the station database that lives through
// outages: a server restarted, a cable pulled, a router or a server that
// holds the data without a reset.
//
//   db::DatabaseLink link([params] { return db::Attachment::connect(params); });
//   try {
//     link.run([&](const db::Attachment& database, bool again) {
//       db::Transaction tr(database, options);
//       if (!(again && alreadyDone(tr))) write(tr);   // `again`: see Work
//       tr.commit();
//     });
//   } catch (const db::LinkDown& down) {
//     if (down.newOutage()) showTheOutageBox(down);   // one box per outage
//     // Nothing was done, or the commit may have gone through
//     // (down.interrupted()): run the work again later.
//   }
//
// - A silent link is found: every run is watched, and a run that has not
//   ended within `silenceLimit` is cut from this side (a paused server's
//   kernel still answers TCP keep-alives, so only a deadline sees it). The
//   call it waits in then fails, and the run throws LinkDown.
// - A connection found lost or cut is dropped without a detach over the
//   dead link (Attachment::abandon). When it was lost while the server
//   answers again (a restart), a new connection is made at once and the
//   work runs once more on it (`again`); a silent link waits for the next
//   run.
// - A connection cut from this side may still be alive on the server, with
//   the cut run's statements on their way to it (a stalled router passes
//   them on when it recovers). The new connection first ends it there, so
//   that what the cut run left is done or undone before the work runs again.
// - While there is no connection, each run first tries a new one: the first
//   run after a drop at once, later ones at most every `retryInterval`
//   (LinkDown meanwhile, without trying).
// - Other errors (a lock conflict, a constraint) pass through as DbError;
//   the connection stays.
//
// One run at a time: runs from several threads wait for each other. The
// work runs on the caller's thread; the watch has a thread of its own.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "shared/db/connection.h"
#include "shared/db/error.h"

namespace vexo::db {

// The database cannot be reached. Its codes are those of the connection
// loss (isConnectionLost() holds); its message is the cause.
class LinkDown : public DbError {
 public:
  LinkDown(const DbError& cause, bool newOutage, bool interrupted);
  // The first failure of this outage: the one to tell the user of.
  bool newOutage() const { return newOutage_; }
  // The work was under way when the link went: its commit may have gone
  // through.
  bool interrupted() const { return interrupted_; }

 private:
  bool newOutage_;
  bool interrupted_;
};

struct LinkOptions {
  // A run not ended after this long is taken for a silent link. Far above
  // what the work needs, lock waits included.
  std::chrono::milliseconds silenceLimit{10000};
  // Between connection attempts while the server stays out of reach.
  std::chrono::milliseconds retryInterval{5000};
};

class DatabaseLink {
 public:
  // Makes a new connection with the program's settings (short connect
  // timeout: an attempt holds its run). Throws DbError when it cannot.
  using Connect = std::function<Attachment()>;
  // `again`: this run's work was cut off by a lost connection and runs
  // again on a new one; the first attempt's commit may have gone through.
  using Work = std::function<void(const Attachment& database, bool again)>;

  // Connects on the first run.
  explicit DatabaseLink(Connect connect, LinkOptions options = {});
  // Starts on a connection the program made already.
  DatabaseLink(Attachment connected, Connect connect, LinkOptions options = {});
  ~DatabaseLink();
  DatabaseLink(const DatabaseLink&) = delete;
  DatabaseLink& operator=(const DatabaseLink&) = delete;

  // Runs the work on the connection, under the watch (see above). Throws
  // LinkDown when the database cannot be reached, the work's own DbError
  // otherwise.
  void run(const Work& work);

  // Cuts the run under way at once, as the watch does with a silent link
  // (for a program that ends); nothing when no run is under way.
  void interrupt();

  // Between a lost connection and the next one made.
  bool down() const;
  // The connection as it is now (not open while down), for the thread that
  // runs: calls on it outside run() are not watched.
  const Attachment& database() const { return database_; }
  const LinkOptions& options() const { return options_; }

 private:
  void runWatched(const Work& work, bool again);
  bool connectIfDue();
  void endCutConnection();
  void drop(const DbError& cause);
  void watch();
  void cutRun();  // with watchMutex_ held

  Connect connect_;
  LinkOptions options_;
  Attachment database_;
  bool down_ = false;                // a connection was lost; no new one yet
  bool outageTold_ = false;          // LinkDown with newOutage() was thrown for this outage
  std::atomic<bool> silent_{false};  // the watch cut the run under way
  std::int64_t connectionId_ = 0;    // the server's CURRENT_CONNECTION of database_
  std::int64_t cutConnection_ = 0;   // a connection cut from this side, to end on the server
  DbError lastCause_{QStringLiteral("not connected to the database yet")};
  std::chrono::steady_clock::time_point nextAttempt_{};

  std::mutex runMutex_;  // one run at a time
  mutable std::mutex watchMutex_;
  std::condition_variable watchWake_;
  std::chrono::steady_clock::time_point deadline_{};  // of the run under way; none when max()
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace vexo::db
