#pragma once
// TDataModule1: the data module of one browser session. It holds the
// session's own database connection (IBDatabase1) and its transaction
// (IBTransaction1), and runs the pages' fixed statements on them. The
// connection opens with the session's first statement (a session that only
// looks at the main page holds none), or is one the server opened ahead
// (ready_connections.h), and closes with the session.
//
// A session runs one search at a time, and a search holds the data module
// (reserve()) until its snapshot has ended, so the connection is never used
// by two threads at once.
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "shared/db/db.h"

namespace vexo::mirante {

// A page queried while its session has no database connection.
struct NoConnection : std::runtime_error {
  NoConnection() : std::runtime_error("the session has no database connection") {}
};
// The session's database could not be connected (its detail is logged).
struct ConnectionFailed : std::runtime_error {
  ConnectionFailed() : std::runtime_error("the session's database cannot be connected") {}
};

class TDataModule1 {
 public:
  TDataModule1() = default;
  ~TDataModule1();
  TDataModule1(const TDataModule1&) = delete;
  TDataModule1& operator=(const TDataModule1&) = delete;

  // The database the session's statements connect to when they first
  // need it; the function may throw db::DbError (a name that cannot work).
  using Database = std::function<db::ConnectionParams()>;
  void configure(Database database);

  // A connection opened ahead: attached, the given statements prepared, its
  // transaction not running (so it holds no old snapshot).
  struct Ready {
    db::ConnectionParams params;
    db::Attachment attachment;
    std::int64_t id = 0;
    std::optional<db::Transaction> transaction;
    std::map<QString, db::Statement> prepared;
  };
  // What the first statement would do, and the preparing of `statements`.
  // Throws db::DbError.
  static Ready openAhead(const db::ConnectionParams& params, const std::vector<QString>& statements);
  // Where the first statement takes its connection from when one is ready
  // for the session's database (nothing: it connects itself).
  using ReadySource = std::function<std::optional<Ready>(const db::ConnectionParams&)>;
  void takeReadyFrom(ReadySource source) { readySource_ = std::move(source); }

  // Connects (dropping any earlier connection) and starts IBTransaction1.
  // Throws db::DbError.
  void connect(const db::ConnectionParams& params);
  // Ends the transaction (its default action: rollback) and detaches.
  void disconnect() noexcept;
  bool connected() const { return IBDatabase1_.isOpen(); }

  // Runs one of the pages' fixed statements with its parameters, connecting
  // first when the session has no connection, and starting IBTransaction1
  // when it is not running. Each text is prepared once per connection.
  // Throws NoConnection (no database configured, or the connection was
  // lost: it is dropped then, and the next statement connects again),
  // ConnectionFailed or db::DbError.
  std::vector<db::Row> open(const QString& sql, const db::Params& params);
  // Ends IBTransaction1 after a search's statements (it holds nothing). A
  // snapshot that cannot be ended goes with its connection, so that the
  // next search never reads an old one.
  void close() noexcept;

  // Held by a search from its first statement to the end of its snapshot,
  // which comes after the search's answer: the session's next search waits
  // here for that.
  std::unique_lock<std::mutex> reserve() { return std::unique_lock(inUse_); }

  // Asks the server to stop the statement running on the connection (it
  // then fails with db::DbError); nothing when none runs. Any thread. A
  // cancel the server holds back behind the statement (one that came in
  // with its request) is made again from a connection of its own, so the
  // call may take the time of a connection.
  void cancel() noexcept;

  // A read-only snapshot ("concurrency", nowait), one per search: a search's
  // statements see one moment, so the grid and the totals always agree,
  // and a merge of the summaries that commits while a statement reads
  // never shows a day's rows both before and after the merge (which a
  // read-committed statement of this server may). Read-only and short, it
  // holds back nothing of the server's garbage collection.
  static db::TransactionOptions transactionOptions();

 private:
  void adopt(Ready ready);
  // The connection and its statements as `open` uses them.
  std::vector<db::Row> fetch(const QString& sql, const db::Params& params);

  Database database_;
  ReadySource readySource_;
  bool untried_ = false;  // a connection opened ahead that ran nothing yet
  db::Attachment IBDatabase1_;
  std::optional<db::Transaction> IBTransaction1_;
  std::map<QString, db::Statement> prepared_;

  // What cancel() reaches, under cancelling_: the attachment, its number on
  // the server, and the statement under way, counted so that a cancel late
  // for one statement never stops the next.
  class UnderWay;
  std::mutex cancelling_;
  std::condition_variable statementEnded_;
  std::int64_t connectionId_ = 0;
  std::uint64_t statements_ = 0;
  bool running_ = false;
  // Under cancelling_: whether that statement is still under way.
  bool runs(std::uint64_t statement) const { return running_ && statements_ == statement; }
  std::mutex inUse_;
};

// The data module of the session being served on the calling thread.
// Throws std::logic_error outside a session's request.
TDataModule1& DataModule1();

}  // namespace vexo::mirante
