#include "mirante/datamodule_unit.h"

#include <mutex>

#include "mirante/settings.h"
#include "mirante/user_session.h"

namespace vexo::mirante {
namespace {

// What is left of a connection the server dropped (restarted, or ended it).
struct Remains {
  std::map<QString, db::Statement> prepared;
  std::optional<db::Transaction> transaction;
  db::Attachment attachment;
};

// Once a query has met a dropped connection, ending its transaction
// crashes inside the data-access layer (it releases a handle the client
// library has already freed). So the remains of a dead connection are set
// aside and never touched again: a few bytes for each connection lost while
// the program runs, and a web monitor that survives a database restart.
void setAside(Remains remains) {
  static std::mutex guard;
  static auto* kept = new std::vector<Remains>;  // never destroyed, not even at exit
  std::lock_guard lock(guard);
  kept->push_back(std::move(remains));
}

}  // namespace

TDataModule1::~TDataModule1() { disconnect(); }

db::TransactionOptions TDataModule1::transactionOptions() {
  db::TransactionOptions options = db::TransactionOptions::readCommitted();
  options.readOnly = true;
  return options;
}

void TDataModule1::connect(const db::ConnectionParams& params) {
  disconnect();
  db::Attachment attachment = db::Attachment::connect(params);
  IBTransaction1_.emplace(attachment, transactionOptions());
  IBDatabase1_ = std::move(attachment);
}

void TDataModule1::disconnect() noexcept {
  if (IBDatabase1_.isOpen() && !IBDatabase1_.ping()) {
    consoleLog(QStringLiteral("conexão perdida posta de lado"));
    setAside({std::move(prepared_), std::move(IBTransaction1_), std::move(IBDatabase1_)});
    prepared_.clear();
    IBTransaction1_.reset();
    IBDatabase1_ = db::Attachment();
    return;
  }
  prepared_.clear();
  try {
    if (IBTransaction1_) IBTransaction1_->rollback();
  } catch (const std::exception&) {
    // A lost connection takes its transaction with it.
  }
  IBTransaction1_.reset();
  try {
    IBDatabase1_.close();
  } catch (const std::exception&) {
  }
  IBDatabase1_ = db::Attachment();
}

std::vector<db::Row> TDataModule1::open(const QString& sql, const db::Params& params) {
  if (!connected() || !IBTransaction1_) throw NoConnection();
  if (!IBTransaction1_->isActive()) IBTransaction1_->start();
  try {
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) found = prepared_.emplace(sql, db::Statement(*IBTransaction1_, sql)).first;
    return found->second.fetchAll(params);
  } catch (const db::DbError& e) {
    if (!e.isConnectionLost()) throw;
    consoleLog(QStringLiteral("sessão perdeu a conexão: ") + e.message());
    disconnect();
    throw NoConnection();
  }
}

TDataModule1& DataModule1() { return TUserSession::current().dataModule(); }

}  // namespace vexo::mirante
