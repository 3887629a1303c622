#pragma once
// A connection (attachment) to the station database.
//
// The programs name the database from their [IBDB] settings: the path, or
// server + ":" + path when the connection is remote. A local connection goes
// to this machine's database server over loopback, so that every program of
// the station can open the database at once; only the creation tool and
// single-process tests use the embedded engine, which holds the file
// exclusively.
//
// Objects of this layer are handles: copies share one attachment, and the
// attachment is detached when the last handle (including those kept by its
// transactions and statements) goes. One attachment is used by one thread at
// a time; give each thread (each web session) its own.
#include <QString>
#include <memory>

namespace vexo::db {

struct ConnectionParams {
  QString serverName;                        // [IBDB] IbServerName
  QString databasePath;                      // [IBDB] IbDBPath: a file path or a server alias
  bool remote = false;                       // [IBDB] ConexaoRemota
  QString user;                              // [IBDB] UserName
  QString password;                          // [IBDB] Password, in plain form
  QString charset = QStringLiteral("UTF8");  // the only one: texts cross the layer as UTF-8 (empty means UTF8)
  bool embedded = false;                     // open the file in this process (creation tool, tests)
  QString role;
  int connectTimeoutSeconds = 15;
  int cacheBuffers = 0;  // pages this connection's engine caches; 0: the database's own setting
};

// The name handed to the client library:
//   embedded                      -> the path as it stands
//   remote with a server named    -> server + ":" + path
//   otherwise (local)             -> "127.0.0.1:" + path
QString databaseName(const ConnectionParams& params);

struct CreateOptions {
  int pageSize = 16384;
  QString defaultCharset = QStringLiteral("UTF8");
  QString defaultCollation = QStringLiteral("UNICODE");  // sorts and compares as Portuguese readers expect
  // Every commit reaches the disk before it returns. Only scratch databases
  // (tests) turn it off.
  bool forcedWrites = true;
};

class Transaction;
struct TransactionOptions;
namespace detail {
struct AttachmentState;
}

class Attachment {
 public:
  Attachment() = default;  // not connected
  // Throws DbError when the server or the file cannot be reached, or the
  // login is refused.
  static Attachment connect(const ConnectionParams& params);
  // Creates a new, empty database (SQL dialect 3) and stays attached to it.
  static Attachment create(const ConnectionParams& params, const CreateOptions& options = {});

  bool isOpen() const;
  // Asks the server for a round trip; false (never an exception) when the
  // connection is gone.
  bool ping() const;
  // Rolls back the transactions still active and detaches. Safe to repeat.
  void close();
  // Cuts the connection from this side at once, also while another thread
  // waits in a call on it: that call fails as a lost connection. Nothing
  // more goes over it; drop it with abandon().
  void abort();
  // Lets a dead connection go without a word to the server: no rollback,
  // no detach (over a dead link they only fail, and the client library
  // writes "Unsuccessful detach" into the server's log). The server ends
  // its side when it notices the socket gone. The client handles are kept
  // aside, not freed, as freeing them is what sends the detach: a few
  // kilobytes per connection dropped. Every handle sharing it is closed.
  void abandon();
  // Deletes the database file (the attachment must be the only one).
  void dropDatabase();
  const QString& databaseName() const;

  Transaction startTransaction(const TransactionOptions& options);
  Transaction startTransaction();

  // The layer's own access to the shared attachment.
  std::shared_ptr<detail::AttachmentState> state() const { return state_; }
  static Attachment fromState(std::shared_ptr<detail::AttachmentState> state) { return Attachment(std::move(state)); }

 private:
  explicit Attachment(std::shared_ptr<detail::AttachmentState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::AttachmentState> state_;
};

// While on, SIGINT and SIGTERM never shut the connections: the client
// library's own handlers for them would shut every connection of the
// process and leave it running with none. For programs that end
// themselves on these signals (app::StopSignals).
void keepConnectionsOnSignals(bool on);

// Ends the client library's work in this process (embedded engine included):
// for tools that open databases embedded, at their very end.
void shutdownClient();

}  // namespace vexo::db
