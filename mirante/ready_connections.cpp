/*
 * Keeps a queue of connections opened ahead, filled by one background thread that the constructor
 * starts and the destructor stops and joins before closing what is left. take and keepReady share
 * the queue, the stop flag and the condition variable under one mutex: take hands over the oldest
 * connection, or drops them all when the asked database differs, and its notify lets the thread
 * refill. Each close happens outside the lock.
 */
#include "mirante/ready_connections.h"

#include <algorithm>

#include "mirante/settings.h"
#include "shared/db/error.h"

namespace vexo::mirante {
namespace {

// Equal only when the login fields match as well, so a changed user, password or role drops the
// kept connections instead of handing one to a session with other credentials.
bool sameDatabase(const db::ConnectionParams& a, const db::ConnectionParams& b) {
  return db::databaseName(a) == db::databaseName(b) && a.user == b.user && a.password == b.password &&
         a.role == b.role && a.charset == b.charset && a.embedded == b.embedded;
}

void closeQuietly(TDataModule1::Ready& ready) {
  try {
    ready.attachment.close();
  } catch (const std::exception&) {
    // Lost already: nothing to end.
  }
}

}  // namespace

ReadyConnections::ReadyConnections(Database database, std::vector<QString> statements, int count, Room room,
                                   std::chrono::milliseconds retry, std::chrono::milliseconds maxAge)
    : database_(std::move(database)),
      statements_(std::move(statements)),
      count_(count),
      room_(std::move(room)),
      retry_(retry),
      maxAge_(maxAge),
      thread_([this] { keepReady(); }) {}

ReadyConnections::~ReadyConnections() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  for (Kept& kept : ready_) closeQuietly(kept.ready);
}

std::optional<TDataModule1::Ready> ReadyConnections::take(const db::ConnectionParams& params) {
  std::optional<TDataModule1::Ready> taken;
  std::deque<Kept> stale;  // closed outside the lock
  {
    std::lock_guard lock(mutex_);
    if (ready_.empty()) return std::nullopt;
    if (sameDatabase(ready_.front().ready.params, params)) {
      taken = std::move(ready_.front().ready);
      ready_.pop_front();
    } else {
      stale.swap(ready_);  // the configuration changed: the thread opens new ones
    }
  }
  wake_.notify_all();
  for (Kept& kept : stale) closeQuietly(kept.ready);
  return taken;
}

// With count 3 and room() returning 2 it keeps 2; with no Room it keeps count.
int ReadyConnections::wanted() const { return room_ ? std::min(count_, room_()) : count_; }

void ReadyConnections::keepReady() {
  std::unique_lock lock(mutex_);
  bool failing = false;
  while (!stopping_) {
    const Steady::time_point now = Steady::now();
    // The oldest is at the front, so only it needs checking; the loop comes back for the next one.
    if (!ready_.empty() && now - ready_.front().opened >= maxAge_) {
      TDataModule1::Ready old = std::move(ready_.front().ready);
      ready_.pop_front();
      lock.unlock();
      closeQuietly(old);
      lock.lock();
      continue;
    }
    if (int(ready_.size()) >= wanted()) {
      // A take wakes it; a session's end makes room unseen, so it looks again now and then.
      const Steady::time_point until =
          ready_.empty() ? now + retry_ : std::min(now + retry_, ready_.front().opened + maxAge_);
      // Ends at the next retry or when the oldest reaches maxAge, whichever is sooner: opened 9
      // minutes ago with maxAge 10 minutes and retry 5 seconds, it wakes in 5 seconds.
      wake_.wait_until(lock, until, [this] { return stopping_ || int(ready_.size()) < wanted(); });
      continue;
    }
    // Opening runs unlocked so a slow attachment never blocks take; the count is checked again
    // once it is done.
    lock.unlock();
    std::optional<TDataModule1::Ready> opened;
    try {
      opened = TDataModule1::openAhead(database_(), statements_);
      if (failing) consoleLog(QStringLiteral("conexões prontas: o banco de dados respondeu de novo"));
      failing = false;
    } catch (const std::exception& e) {
      if (!failing) consoleLog(QStringLiteral("conexões prontas: falha ao conectar: ") + QString::fromUtf8(e.what()));
      failing = true;
    }
    lock.lock();
    if (!opened) {
      wake_.wait_for(lock, retry_, [this] { return stopping_; });
    } else if (int(ready_.size()) < wanted()) {
      ready_.push_back({std::move(*opened), Steady::now()});
    } else {  // sessions came while it opened, and connected themselves
      lock.unlock();
      closeQuietly(*opened);
      lock.lock();
    }
  }
}

}  // namespace vexo::mirante
