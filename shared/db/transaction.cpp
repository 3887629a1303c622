/*
 * Runs server transactions and savepoints over an Attachment. Each Transaction shares a
 * TransactionState with the attachment's list of transactions, and its handle is null whenever
 * nothing is active. start builds a parameter block from the options and opens a server
 * transaction. commit and rollback clear the handle only once the server call returns, and
 * destruction rolls back whatever is still active. Savepoints are plain SQL statements run
 * unprepared in the owning transaction, with names drawn from a process-wide counter.
 */
#include "shared/db/transaction.h"

#include <atomic>

#include "shared/db/detail/client.h"
#include "shared/db/statement.h"

namespace vexo::db {

using namespace Firebird;
using detail::Status;

namespace detail {

// Destruction only ever rolls back: work never committed explicitly is undone.
TransactionState::~TransactionState() { end(); }

void TransactionState::end() noexcept {
  if (!handle) return;
  // The handle goes to keepAside instead of being rolled back or released, so no call is sent over
  // a link already known to be dead.
  if (attachment && attachment->dead) {  // nothing goes over a dead connection
    keepAside(handle);
    handle = nullptr;
    return;
  }
  Status status;
  try {
    handle->rollback(&status);  // frees the interface when it succeeds
  } catch (const DbError&) {
    // Lost with its connection; the server rolls it back itself.
    handle->release();
  }
  handle = nullptr;
}

// Every operation that needs a started transaction goes through here. A null handle means it was
// never started, or was committed or rolled back since.
ITransaction* TransactionState::active() const {
  if (!handle) throw DbError(QStringLiteral("the transaction is not active"));
  return handle;
}

}  // namespace detail

namespace {

// Tags go in a fixed order: access mode, isolation, lock resolution, then an optional timeout. For
// example, the default options give write, read_committed, rec_version and nowait, with no
// timeout.
std::vector<unsigned char> transactionBlock(const TransactionOptions& o) {
  Status status;
  IXpbBuilder* tpb = detail::util()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
  tpb->insertTag(&status, o.readOnly ? isc_tpb_read : isc_tpb_write);
  switch (o.isolation) {
    case TransactionOptions::Isolation::ReadCommitted:
      tpb->insertTag(&status, isc_tpb_read_committed);
      tpb->insertTag(&status, o.recordVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version);
      break;
    case TransactionOptions::Isolation::Concurrency:
      tpb->insertTag(&status, isc_tpb_concurrency);
      break;
    case TransactionOptions::Isolation::Consistency:
      tpb->insertTag(&status, isc_tpb_consistency);
      break;
  }
  tpb->insertTag(&status, o.wait ? isc_tpb_wait : isc_tpb_nowait);
  // The timeout is added only with wait and a positive number of seconds; nowait or 0 leaves the
  // tag out.
  if (o.wait && o.lockTimeoutSeconds > 0) tpb->insertInt(&status, isc_tpb_lock_timeout, o.lockTimeoutSeconds);
  const unsigned char* buffer = tpb->getBuffer(&status);
  // The bytes are copied out before dispose, so the returned block does not point into the
  // disposed builder.
  std::vector<unsigned char> block(buffer, buffer + tpb->getBufferLength(&status));
  tpb->dispose();
  return block;
}

// Ends the transaction through `finish` (commit or rollback). A successful
// commit or rollback frees the interface itself; a failed one throws and
// leaves the transaction as it was, so it can still be rolled back.
template <class Finish>
void finishTransaction(detail::TransactionState& state, Finish finish) {
  // active() throws when there is no handle, so a second commit throws instead of doing nothing.
  ITransaction* handle = state.active();
  Status status;
  finish(handle, status);
  state.handle = nullptr;
}

}  // namespace

Transaction::Transaction(const Attachment& attachment, const TransactionOptions& options)
    : state_(std::make_shared<detail::TransactionState>()) {
  if (!attachment.state()) throw DbError(QStringLiteral("Base de Dados não conectada"));
  state_->attachment = attachment.state();
  state_->options = options;
  // Expired weak entries are pruned each time a transaction is added, so on a long-lived
  // attachment the list does not grow with every transaction ever made.
  auto& list = state_->attachment->transactions;
  std::erase_if(list, [](const auto& weak) { return weak.expired(); });
  list.push_back(state_);
  // A new Transaction is active at once; isActive is true as soon as construction returns.
  start();
}

bool Transaction::isActive() const { return state_->handle != nullptr; }

void Transaction::start() {
  // Starting again after a commit reuses the same state and options. Starting while active throws
  // rather than replacing a live handle.
  if (state_->handle) throw DbError(QStringLiteral("the transaction is already active"));
  std::vector<unsigned char> tpb = transactionBlock(state_->options);
  Status status;
  state_->handle = state_->attachment->open()->startTransaction(&status, unsigned(tpb.size()), tpb.data());
}

void Transaction::commit() {
  finishTransaction(*state_, [](ITransaction* t, Status& s) { t->commit(&s); });
}

// Unlike commit, the handle stays set, so the transaction remains active.
void Transaction::commitRetaining() {
  Status status;
  state_->active()->commitRetaining(&status);
}

void Transaction::rollback() {
  if (!state_->handle) return;
  // On a dead connection, end() sets the handle aside and no rollback is sent.
  if (state_->attachment->dead) return state_->end();  // the server rolls back a dead connection's work
  finishTransaction(*state_, [](ITransaction* t, Status& s) { t->rollback(&s); });
}

void Transaction::rollbackRetaining() {
  Status status;
  state_->active()->rollbackRetaining(&status);
}

const TransactionOptions& Transaction::options() const { return state_->options; }

Attachment Transaction::attachment() const { return Attachment::fromState(state_->attachment); }

std::vector<Row> Transaction::select(const QString& sql, const Params& params) {
  return Statement(*this, sql).fetchAll(params);
}

std::optional<Row> Transaction::selectOne(const QString& sql, const Params& params) {
  Cursor cursor = Statement(*this, sql).open(params);
  // No row gives nullopt; only the first row is read before the cursor is closed.
  if (!cursor.next()) return std::nullopt;
  Row row = cursor.row();
  cursor.close();
  return row;
}

Value Transaction::scalar(const QString& sql, const Params& params) {
  std::optional<Row> row = selectOne(sql, params);
  // No row, or a row with no columns, gives a null Value instead of an error.
  return row && row->size() > 0 ? (*row)[0] : Value();
}

int Transaction::execute(const QString& sql, const Params& params) { return Statement(*this, sql).execute(params); }

Row Transaction::executeReturning(const QString& sql, const Params& params) {
  return Statement(*this, sql).executeReturning(params);
}

namespace {

// Runs a text as it stands, unprepared.
void executeImmediate(const detail::TransactionState& state, const QString& sql) {
  // The length passed is in UTF-8 bytes, not characters: "Ç" counts as two.
  QByteArray text = sql.toUtf8();
  Status status;
  state.attachment->open()->execute(&status, state.active(), unsigned(text.size()), text.constData(), 3, nullptr,
                                    nullptr, nullptr, nullptr);
}

}  // namespace

void Transaction::executeDdl(const QString& sql) {
  // A statement kept prepared holds the tables it reads: a schema change
  // must not find them in use.
  state_->attachment->dropPrepared();
  executeImmediate(*state_, sql);
}

Savepoint::Savepoint(Transaction& transaction) : transaction_(transaction) {
  // The counter is shared by the whole process and never reset, so nested or concurrent savepoints
  // get distinct names: VEXO_SP_1, VEXO_SP_2 and so on.
  static std::atomic<unsigned> counter{0};
  name_ = QStringLiteral("VEXO_SP_%1").arg(++counter);
  executeImmediate(*transaction_.state(), QStringLiteral("SAVEPOINT ") + name_);
}

Savepoint::~Savepoint() {
  // A savepoint already released or rolled back, or one whose transaction has ended, is left
  // alone.
  if (!pending_ || !transaction_.isActive()) return;
  try {
    rollback();
  } catch (const DbError&) {
    // The transaction itself failed; its owner rolls it back.
  }
}

void Savepoint::release() {
  // pending_ is cleared before the statement runs, so if it throws, the destructor does not try
  // the savepoint again.
  pending_ = false;
  executeImmediate(*transaction_.state(), QStringLiteral("RELEASE SAVEPOINT ") + name_ + QStringLiteral(" ONLY"));
}

void Savepoint::rollback() {
  // Cleared first for the same reason as in release.
  pending_ = false;
  executeImmediate(*transaction_.state(), QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_);
}

}  // namespace vexo::db
