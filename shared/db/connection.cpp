/*
 * Wraps the Firebird client's object interfaces for the rest of the layer. Process-wide master,
 * util and provider objects are fetched once, and status vectors become DbError. AttachmentState
 * owns the IAttachment handle, weak links to its transactions and a small list of idle prepared
 * statements. Attachments are opened or created from a parameter block built from
 * ConnectionParams. On close, live transactions are ended and the statement list is dropped before
 * the detach; an attachment marked dead is abandoned instead, and its handle is kept aside without
 * being released. The file also covers the process-wide handling of signal shutdowns and the
 * client shutdown.
 */
#include "shared/db/connection.h"

#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "shared/db/cancel.h"
#include "shared/db/detail/client.h"
#include "shared/db/transaction.h"

namespace vexo::db {

using namespace Firebird;

namespace detail {

// A function-local static is initialised once, on first use, even when several threads call in.
IMaster* master() {
  static IMaster* m = fb_get_master_interface();
  return m;
}

IUtil* util() { return master()->getUtilInterface(); }

IProvider* provider() {
  static IProvider* p = master()->getDispatcher();  // kept for the life of the process
  return p;
}

// Walks the status vector as kind/value pairs and collects every isc_arg_gds code. A cstring
// argument takes a third slot, its pointer after the length, which the extra skip steps over. The
// SQLSTATE is 5 characters plus a terminator, so it needs 6 bytes. A non-empty context is prefixed
// as "context: text".
DbError errorFrom(const IStatus* status, const QString& context) {
  char text[4096] = {};
  util()->formatStatus(text, sizeof text, const_cast<IStatus*>(status));
  const intptr_t* vector = status->getErrors();
  std::vector<std::intptr_t> codes;
  for (const intptr_t* p = vector; *p != isc_arg_end;) {
    intptr_t kind = *p++;
    intptr_t value = *p++;
    if (kind == isc_arg_gds) codes.push_back(value);
    if (kind == isc_arg_cstring) ++p;  // length, then pointer
  }
  char state[6] = {};
  fb_sqlstate(state, vector);
  QString message = QString::fromUtf8(text).trimmed();
  if (!context.isEmpty()) message = context + QStringLiteral(": ") + message;
  return DbError(message, int(isc_sqlcode(vector)), std::move(codes), QString::fromLatin1(state, 5));
}

// Stored handles are never released, so they stay referenced for the life of the process; the
// mutex guards the list when several threads keep handles aside.
void keepAside(IReferenceCounted* handle) noexcept {
  static std::mutex guard;
  static std::vector<IReferenceCounted*> kept;
  std::lock_guard lock(guard);
  kept.push_back(handle);
}

AttachmentState::~AttachmentState() { close(); }

// Used when the link to the server is gone: nothing is detached, the handle is kept aside instead
// of released, and the transactions end without a rollback.
void AttachmentState::abandon() noexcept {
  dead = true;
  dropPrepared();  // over the dead link their release only fails
  for (auto& weak : transactions)
    if (auto t = weak.lock()) t->end();  // kept aside, no rollback
  transactions.clear();
  if (handle) keepAside(handle);
  handle = nullptr;
}

// Calling it twice is harmless: the second call finds no handle and returns. Statements and
// transactions go before the detach, which they depend on.
void AttachmentState::close() noexcept {
  if (dead) return abandon();
  dropPrepared();
  for (auto& weak : transactions)
    if (auto t = weak.lock()) t->end();
  transactions.clear();
  if (!handle) return;
  Status status;
  try {
    handle->detach(&status);  // frees the interface when it succeeds
  } catch (const DbError&) {
    // The connection is gone already; nothing is left to free on the server.
    handle->release();
  }
  handle = nullptr;
}

// Gives the live handle, or throws when the attachment was closed, abandoned or dropped.
IAttachment* AttachmentState::open() const {
  if (!handle) throw DbError(QStringLiteral("Base de Dados não conectada"));
  return handle;
}

// Matches on exact SQL text and removes the statement from the idle list, so only one caller holds
// it; returns nullptr when none matches.
std::unique_ptr<PreparedStatement> AttachmentState::takePrepared(const QString& sql) {
  std::lock_guard lock(idleMutex_);
  auto it = std::find_if(idle_.begin(), idle_.end(), [&](const auto& p) { return p->sql == sql; });
  if (it == idle_.end()) return nullptr;
  std::unique_ptr<PreparedStatement> found = std::move(*it);
  idle_.erase(it);
  return found;
}

// The newest statement goes to the front, and the list is trimmed from the back once it grows past
// kIdleStatements. oldest is declared before the lock, so it is destroyed after the lock is
// released.
void AttachmentState::keepPrepared(std::unique_ptr<PreparedStatement> statement) noexcept {
  if (!handle) return;  // a closed connection keeps nothing
  std::unique_ptr<PreparedStatement> oldest;
  std::lock_guard lock(idleMutex_);
  idle_.push_front(std::move(statement));
  if (idle_.size() > kIdleStatements) {
    oldest = std::move(idle_.back());  // freed after the lock
    idle_.pop_back();
  }
}

// Swapping under the lock empties the list at once; the statements are freed when dropped goes out
// of scope, after the lock is released.
void AttachmentState::dropPrepared() noexcept {
  std::list<std::unique_ptr<PreparedStatement>> dropped;
  std::lock_guard lock(idleMutex_);
  dropped.swap(idle_);
}

}  // namespace detail

namespace {

using detail::Status;

// Empty user, password and role are left out of the block. An embedded connection names its engine
// provider and skips the connect timeout. Creating a database adds page size, default character
// set and forced writes. The buffer belongs to the builder, so it is copied before dispose().
std::vector<unsigned char> connectionBlock(const ConnectionParams& params, const CreateOptions* create) {
  Status status;
  IXpbBuilder* dpb = detail::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
  dpb->insertTag(&status, isc_dpb_utf8_filename);
  if (!params.user.isEmpty()) dpb->insertString(&status, isc_dpb_user_name, params.user.toUtf8().constData());
  if (!params.password.isEmpty()) dpb->insertString(&status, isc_dpb_password, params.password.toUtf8().constData());
  if (!params.role.isEmpty()) dpb->insertString(&status, isc_dpb_sql_role_name, params.role.toUtf8().constData());
  dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
  dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
  if (params.cacheBuffers > 0) dpb->insertInt(&status, isc_dpb_num_buffers, params.cacheBuffers);
  if (params.embedded) dpb->insertString(&status, isc_dpb_config, "Providers=Engine12");
  else if (params.connectTimeoutSeconds > 0)
    dpb->insertInt(&status, isc_dpb_connect_timeout, params.connectTimeoutSeconds);
  if (create) {
    dpb->insertInt(&status, isc_dpb_page_size, create->pageSize);
    dpb->insertString(&status, isc_dpb_set_db_charset, create->defaultCharset.toUtf8().constData());
    dpb->insertInt(&status, isc_dpb_force_write, create->forcedWrites ? 1 : 0);
  }
  const unsigned char* buffer = dpb->getBuffer(&status);
  std::vector<unsigned char> block(buffer, buffer + dpb->getBufferLength(&status));
  dpb->dispose();
  return block;
}

// Accepts 1 to 31 ASCII letters, digits or '_', starting with a letter: "PT_BR" passes, while "1X"
// and "A-B" fail. These names are pasted into the DDL text in create().
bool isIdentifier(const QString& name) {
  if (name.isEmpty() || name.size() > 31 || !name[0].isLetter()) return false;
  for (QChar c : name)
    if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 127) return false;
  return true;
}

}  // namespace

QString databaseName(const ConnectionParams& params) {
  if (params.embedded) return params.databasePath;
  QString server = params.serverName.trimmed();
  if (params.remote && !server.isEmpty()) return server + u':' + params.databasePath;
  return QStringLiteral("127.0.0.1:") + params.databasePath;
}

// Texts cross the layer as UTF-8, so the connection must speak it.
static void checkCharset(const ConnectionParams& params) {
  // An empty charset is accepted, since the block always asks for UTF8.
  if (!params.charset.isEmpty() && params.charset.compare(u"UTF8", Qt::CaseInsensitive) != 0)
    throw DbError(QStringLiteral("connection character set %1 is not supported; use UTF8").arg(params.charset));
}

Attachment Attachment::connect(const ConnectionParams& params) {
  checkCharset(params);
  auto state = std::make_shared<detail::AttachmentState>();
  state->name = db::databaseName(params);
  std::vector<unsigned char> dpb = connectionBlock(params, nullptr);
  Status status;
  try {
    state->handle =
        detail::provider()->attachDatabase(&status, state->name.toUtf8().constData(), unsigned(dpb.size()), dpb.data());
  } catch (const DbError& e) {
    throw DbError(QStringLiteral("cannot open the database %1: %2").arg(state->name, e.message()), e.sqlCode(),
                  e.codes(), e.sqlState());
  }
  return Attachment(std::move(state));
}

Attachment Attachment::create(const ConnectionParams& params, const CreateOptions& options) {
  checkCharset(params);
  for (const QString& name : {options.defaultCharset, options.defaultCollation})
    if (!name.isEmpty() && !isIdentifier(name))
      throw DbError(QStringLiteral("invalid character set or collation name"));
  auto state = std::make_shared<detail::AttachmentState>();
  state->name = db::databaseName(params);
  std::vector<unsigned char> dpb = connectionBlock(params, &options);
  Status status;
  try {
    state->handle =
        detail::provider()->createDatabase(&status, state->name.toUtf8().constData(), unsigned(dpb.size()), dpb.data());
  } catch (const DbError& e) {
    throw DbError(QStringLiteral("cannot create the database %1: %2").arg(state->name, e.message()), e.sqlCode(),
                  e.codes(), e.sqlState());
  }
  Attachment attachment(std::move(state));
  // The default collation is set after creation, by DDL in its own committed transaction, and only
  // when one is given.
  if (!options.defaultCollation.isEmpty()) {
    Transaction ddl(attachment);
    ddl.executeDdl(QStringLiteral("ALTER CHARACTER SET %1 SET DEFAULT COLLATION %2")
                       .arg(options.defaultCharset, options.defaultCollation));
    ddl.commit();
  }
  return attachment;
}

bool Attachment::isOpen() const { return state_ && state_->handle; }

// Any failure of the round trip yields false instead of an exception.
bool Attachment::ping() const {
  if (!isOpen()) return false;
  try {
    Status status;
    state_->handle->ping(&status);
    return true;
  } catch (const DbError&) {
    return false;
  }
}

void Attachment::close() {
  if (state_) state_->close();
}

void cancelOperation(const Attachment& attachment) noexcept {
  if (!attachment.isOpen()) return;
  try {
    Status status;
    // fb_cancel_raise makes the running statement fail, while the attachment itself stays usable.
    attachment.state()->handle->cancelOperation(&status, fb_cancel_raise);
  } catch (const DbError&) {
    // Nothing ran (or the connection is gone): nothing to stop.
  }
}

void Attachment::dropDatabase() {
  IAttachment* handle = state_ ? state_->open() : nullptr;
  for (auto& weak : state_->transactions)
    if (auto t = weak.lock()) t->end();
  Status status;
  // The handle is cleared only after the drop returns without throwing.
  handle->dropDatabase(&status);  // frees the interface when it succeeds
  state_->handle = nullptr;
}

void Attachment::abort() {
  if (!isOpen()) return;
  // Marking the attachment dead first makes a later close() abandon the handle instead of trying
  // to detach it.
  state_->dead = true;
  try {
    Status status;
    state_->handle->cancelOperation(&status, fb_cancel_abort);
  } catch (const DbError&) {
    // Closed already.
  }
}

void Attachment::abandon() {
  if (state_) state_->abandon();
}

const QString& Attachment::databaseName() const {
  // A static empty name keeps the returned reference valid when there is no state.
  static const QString none;
  return state_ ? state_->name : none;
}

Transaction Attachment::startTransaction(const TransactionOptions& options) { return Transaction(*this, options); }

Transaction Attachment::startTransaction() { return Transaction(*this); }

namespace {

std::atomic<bool> connectionsKeptOnSignals{false};

// A shutdown the client library starts on a signal is refused while the
// program ends by itself on it.
int refuseShutdownOnSignal(const int reason, const int, void*) {
  // Returns 1 to refuse the shutdown only when a signal caused it and keeping connections is
  // switched on; other reasons go ahead.
  return reason == fb_shutrsn_signal && connectionsKeptOnSignals ? 1 : 0;
}

}  // namespace

void keepConnectionsOnSignals(bool on) {
  // The callback is registered once per process; later calls only switch the flag, and a failed
  // registration is ignored.
  static const bool registered = [] {
    ISC_STATUS_ARRAY status;
    return fb_shutdown_callback(status, refuseShutdownOnSignal, fb_shut_confirmation, nullptr) == 0;
  }();
  (void)registered;
  connectionsKeptOnSignals = on;
}

void shutdownClient() {
  Status status;
  try {
    // A zero timeout is passed, and any error from the shutdown is swallowed.
    detail::provider()->shutdown(&status, 0, fb_shutrsn_app_stopped);
  } catch (const DbError&) {
  }
}

}  // namespace vexo::db
