#include "mirante/ready_connections.h"

#include "mirante/settings.h"
#include "shared/db/error.h"

namespace vexo::mirante {
namespace {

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

ReadyConnections::ReadyConnections(Database database, std::vector<QString> statements, int count,
                                   std::chrono::milliseconds retry)
    : database_(std::move(database)), statements_(std::move(statements)), count_(count), retry_(retry), thread_([this] {
        keepReady();
      }) {}

ReadyConnections::~ReadyConnections() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  for (TDataModule1::Ready& ready : ready_) closeQuietly(ready);
}

std::optional<TDataModule1::Ready> ReadyConnections::take(const db::ConnectionParams& params) {
  std::optional<TDataModule1::Ready> taken;
  std::deque<TDataModule1::Ready> stale;  // closed outside the lock
  {
    std::lock_guard lock(mutex_);
    if (ready_.empty()) return std::nullopt;
    if (sameDatabase(ready_.front().params, params)) {
      taken = std::move(ready_.front());
      ready_.pop_front();
    } else {
      stale.swap(ready_);  // the configuration changed: the thread opens new ones
    }
  }
  wake_.notify_all();
  for (TDataModule1::Ready& ready : stale) closeQuietly(ready);
  return taken;
}

int ReadyConnections::ready() const {
  std::lock_guard lock(mutex_);
  return int(ready_.size());
}

void ReadyConnections::keepReady() {
  std::unique_lock lock(mutex_);
  bool failing = false;
  while (!stopping_) {
    if (int(ready_.size()) >= count_) {
      wake_.wait(lock, [this] { return stopping_ || int(ready_.size()) < count_; });
      continue;
    }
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
    if (opened) ready_.push_back(std::move(*opened));
    else wake_.wait_for(lock, retry_, [this] { return stopping_; });
  }
}

}  // namespace vexo::mirante
