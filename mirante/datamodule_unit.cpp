#include "mirante/datamodule_unit.h"

#include <utility>

#include "mirante/settings.h"
#include "mirante/user_session.h"
#include "shared/db/cancel.h"
#include "shared/db/error.h"

namespace vexo::mirante {
namespace {

// How long the cancel sent over the session's own connection has to stop
// the statement before it is made again from another connection.
constexpr std::chrono::milliseconds kCancelLanding{200};

}  // namespace

// Marks the statement under way for cancel(), from its start to its end.
class TDataModule1::UnderWay {
 public:
  explicit UnderWay(TDataModule1& dm) : dm_(dm) {
    std::lock_guard lock(dm_.cancelling_);
    ++dm_.statements_;
    dm_.running_ = true;
  }
  ~UnderWay() {
    {
      std::lock_guard lock(dm_.cancelling_);
      dm_.running_ = false;
    }
    dm_.statementEnded_.notify_all();
  }
  UnderWay(const UnderWay&) = delete;
  UnderWay& operator=(const UnderWay&) = delete;

 private:
  TDataModule1& dm_;
};

TDataModule1::~TDataModule1() { disconnect(); }

db::TransactionOptions TDataModule1::transactionOptions() {
  db::TransactionOptions options = db::TransactionOptions::concurrency();
  options.readOnly = true;
  return options;
}

void TDataModule1::configure(Database database) {
  disconnect();
  database_ = std::move(database);
}

TDataModule1::Ready TDataModule1::openAhead(const db::ConnectionParams& params,
                                            const std::vector<QString>& statements) {
  Ready ready;
  ready.params = params;
  ready.attachment = db::Attachment::connect(params);
  ready.id = db::connectionIdOf(ready.attachment);
  ready.transaction.emplace(ready.attachment, transactionOptions());
  for (const QString& sql : statements) ready.prepared.emplace(sql, db::Statement(*ready.transaction, sql));
  if (!statements.empty()) ready.transaction->commit();  // the snapshot starts with the first search
  return ready;
}

void TDataModule1::connect(const db::ConnectionParams& params) { adopt(openAhead(params, {})); }

void TDataModule1::adopt(Ready ready) {
  disconnect();
  IBTransaction1_ = std::move(ready.transaction);
  prepared_ = std::move(ready.prepared);
  std::lock_guard lock(cancelling_);
  IBDatabase1_ = std::move(ready.attachment);
  connectionId_ = ready.id;
}

void TDataModule1::disconnect() noexcept {
  prepared_.clear();
  try {
    if (IBTransaction1_) IBTransaction1_->rollback();
  } catch (const std::exception&) {
    // A lost connection takes its transaction with it.
  }
  IBTransaction1_.reset();
  std::lock_guard lock(cancelling_);
  try {
    IBDatabase1_.close();
  } catch (const std::exception&) {
  }
  IBDatabase1_ = db::Attachment();
  connectionId_ = 0;
}

void TDataModule1::close() noexcept {
  if (!IBTransaction1_ || !IBTransaction1_->isActive()) return;
  try {
    IBTransaction1_->commit();
    return;
  } catch (const std::exception&) {
    // A commit that a cancel reached, or a lost connection.
  }
  try {
    IBTransaction1_->rollback();
  } catch (const std::exception&) {
    disconnect();  // the next search connects again
  }
}

void TDataModule1::cancel() noexcept {
  std::uint64_t statement = 0;
  std::int64_t connection = 0;
  {
    std::unique_lock lock(cancelling_);
    if (!running_) return;
    statement = statements_;
    db::cancelOperation(IBDatabase1_);
    if (statementEnded_.wait_for(lock, kCancelLanding, [&] { return !runs(statement); })) return;
    connection = connectionId_;
  }
  // Held back behind the statement on its own connection: the server's
  // monitoring tables reach it from another.
  try {
    db::Attachment other = db::Attachment::connect(database_());
    {
      std::lock_guard lock(cancelling_);
      if (!runs(statement)) return;
    }
    db::cancelStatementOf(other, connection);
  } catch (const std::exception&) {
    // The server is out of reach: the statement ends with its connection.
  }
}

std::vector<db::Row> TDataModule1::open(const QString& sql, const db::Params& params) {
  if (!connected() || !IBTransaction1_) {
    if (!database_) throw NoConnection();
    try {
      const db::ConnectionParams wanted = database_();
      std::optional<Ready> ready = readySource_ ? readySource_(wanted) : std::nullopt;
      untried_ = ready.has_value();
      if (ready) adopt(std::move(*ready));
      else connect(wanted);
    } catch (const db::DbError& e) {
      consoleLog(QStringLiteral("sessão sem conexão: ") + e.message());
      throw ConnectionFailed();
    }
  }
  try {
    return fetch(sql, params);
  } catch (const db::DbError& e) {
    if (!e.isConnectionLost()) throw;
    consoleLog(QStringLiteral("sessão perdeu a conexão: ") + e.message());
    disconnect();
    // One opened ahead may have been lost while it waited (the database
    // server restarted): the session then connects on its own.
    if (!std::exchange(untried_, false)) throw NoConnection();
    readySource_ = {};
    return open(sql, params);
  }
}

std::vector<db::Row> TDataModule1::fetch(const QString& sql, const db::Params& params) {
  UnderWay underWay(*this);
  if (!IBTransaction1_->isActive()) IBTransaction1_->start();
  auto found = prepared_.find(sql);
  if (found == prepared_.end()) found = prepared_.emplace(sql, db::Statement(*IBTransaction1_, sql)).first;
  std::vector<db::Row> rows = found->second.fetchAll(params);
  untried_ = false;
  return rows;
}

TDataModule1& DataModule1() { return TUserSession::current().dataModule(); }

}  // namespace vexo::mirante
