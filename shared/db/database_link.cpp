#include "shared/db/database_link.h"

#include <ibase.h>  // iberror.h needs its types
#include <iberror.h>

#include "shared/db/cancel.h"
#include "shared/db/transaction.h"

namespace vexo::db {
namespace {

using Clock = std::chrono::steady_clock;
constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

// The cause's codes, with the network error that makes it a lost connection.
std::vector<std::intptr_t> lostCodes(const DbError& cause) {
  std::vector<std::intptr_t> codes = cause.codes();
  if (!cause.isConnectionLost()) codes.push_back(isc_network_error);
  return codes;
}

std::int64_t scalarOf(const Attachment& database, const char* sql, const Params& params = {}) {
  Transaction tr(database);
  const std::int64_t value = tr.scalar(sql, params).toInt64();
  tr.commit();
  return value;
}

const DbError& silence() {
  static const DbError error(QStringLiteral("o servidor de banco de dados não responde"), 0, {isc_net_read_err});
  return error;
}

}  // namespace

LinkDown::LinkDown(const DbError& cause, bool newOutage, bool interrupted)
    : DbError(cause.message(), cause.sqlCode(), lostCodes(cause), cause.sqlState()),
      newOutage_(newOutage),
      interrupted_(interrupted) {}

DatabaseLink::DatabaseLink(Connect connect, LinkOptions options) : connect_(std::move(connect)), options_(options) {}

DatabaseLink::DatabaseLink(Attachment connected, Connect connect, LinkOptions options)
    : connect_(std::move(connect)), options_(options), database_(std::move(connected)) {}

DatabaseLink::~DatabaseLink() {
  {
    std::lock_guard lock(watchMutex_);
    stopping_ = true;
  }
  watchWake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

bool DatabaseLink::down() const { return down_; }

void DatabaseLink::run(const Work& work) {
  std::lock_guard lock(runMutex_);
  if (!database_.isOpen() && !connectIfDue()) throw LinkDown(lastCause_, !std::exchange(outageTold_, true), false);
  for (bool again : {false, true}) {
    try {
      runWatched(work, again);
      if (silent_) drop(silence());  // cut just as it ended: the work is done, the connection is not
      return;
    } catch (const DbError& error) {
      if (!silent_ && !error.isConnectionLost()) throw;
      const bool silent = silent_;
      drop(silent ? silence() : error);
      // A server that answers again (a restart) gets the work once more, on
      // a new connection; a silent link would hold that attempt too.
      if (silent || again || !connectIfDue()) throw LinkDown(lastCause_, !std::exchange(outageTold_, true), true);
    } catch (...) {
      if (!silent_) throw;
      drop(silence());
      throw LinkDown(lastCause_, !std::exchange(outageTold_, true), true);
    }
  }
}

void DatabaseLink::runWatched(const Work& work, bool again) {
  {
    std::lock_guard lock(watchMutex_);
    silent_ = false;
    deadline_ = Clock::now() + options_.silenceLimit;
    if (!watcher_.joinable()) watcher_ = std::thread([this] { watch(); });
  }
  watchWake_.notify_all();
  struct Unwatch {
    DatabaseLink& link;
    ~Unwatch() {
      std::lock_guard lock(link.watchMutex_);
      link.deadline_ = kNoDeadline;
    }
  } unwatch{*this};
  if (!connectionId_) connectionId_ = connectionIdOf(database_);  // the connection the program made
  work(database_, again);
}

bool DatabaseLink::connectIfDue() {
  if (down_ && Clock::now() < nextAttempt_) return false;
  try {
    database_ = connect_();
    endCutConnection();
    down_ = false;
    outageTold_ = false;
    return true;
  } catch (const DbError& error) {
    lastCause_ = error;
    database_ = Attachment();
  }
  down_ = true;
  nextAttempt_ = Clock::now() + options_.retryInterval;
  return false;
}

void DatabaseLink::endCutConnection() {
  auto scalar = [this](const char* sql, const Params& params) { return scalarOf(database_, sql, params); };
  connectionId_ = connectionIdOf(database_);
  const std::int64_t cut = std::exchange(cutConnection_, 0);
  if (!cut) return;
  // A program may end its own connections; the server then rolls back what
  // the cut one had not committed. Each look is a transaction of its own:
  // the monitoring tables hold still within one.
  const Params id{{"id", cut}};
  try {
    Transaction end(database_);
    end.execute("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :id", id);
    end.commit();
    for (int look = 0; look < 40; ++look) {
      if (scalar("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :id", id) == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  } catch (const DbError& error) {
    // Refused (a login that may not end it): the server ends it when it
    // notices the socket gone. Only a lost connection fails the attempt.
    if (error.isConnectionLost()) throw;
  }
}

void DatabaseLink::drop(const DbError& cause) {
  if (silent_) cutConnection_ = connectionId_;
  database_.abort();  // a connection found dead may still hold its socket
  database_.abandon();
  database_ = Attachment();
  lastCause_ = cause;
  down_ = true;
  nextAttempt_ = Clock::now();  // the next run tries a new connection at once
}

void DatabaseLink::interrupt() {
  std::lock_guard lock(watchMutex_);
  if (deadline_ != kNoDeadline) cutRun();
}

void DatabaseLink::cutRun() {
  deadline_ = kNoDeadline;
  silent_ = true;
  database_.abort();  // the run's call fails at once
}

void DatabaseLink::watch() {
  std::unique_lock lock(watchMutex_);
  while (!stopping_) {
    if (deadline_ == kNoDeadline) {
      watchWake_.wait(lock);
    } else if (Clock::now() >= deadline_) {
      cutRun();
    } else {
      watchWake_.wait_until(lock, deadline_);
    }
  }
}

}  // namespace vexo::db
