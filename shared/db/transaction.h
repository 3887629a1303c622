#pragma once
// Transactions with the options the programs use, and savepoints.
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "shared/db/connection.h"
#include "shared/db/value.h"

namespace vexo::db {

struct TransactionOptions {
  enum class Isolation { ReadCommitted, Concurrency, Consistency };
  Isolation isolation = Isolation::ReadCommitted;
  bool recordVersion = true;   // read committed: read the last committed version instead of waiting
  bool wait = false;           // false: a lock conflict is reported at once ("nowait")
  int lockTimeoutSeconds = 0;  // with wait: give up after this many seconds (0: wait for ever)
  bool readOnly = false;

  // "read_committed", "rec_version", "nowait": back office, island, web monitor.
  static TransactionOptions readCommitted() { return {}; }
  // "concurrency", "nowait": the forecourt monitor (a snapshot of the data).
  static TransactionOptions concurrency() { return {Isolation::Concurrency, false, false, 0, false}; }
};

namespace detail {
struct TransactionState;
}

class Transaction {
 public:
  // Starts a transaction on the attachment.
  explicit Transaction(const Attachment& attachment,
                       const TransactionOptions& options = TransactionOptions::readCommitted());

  bool isActive() const;
  // Starts it again after a commit or rollback, with the same options.
  void start();
  void commit();
  // Commits and keeps the transaction (and its open cursors) going.
  void commitRetaining();
  // An inactive transaction rolls back silently.
  void rollback();
  void rollbackRetaining();
  const TransactionOptions& options() const;
  Attachment attachment() const;

  // Shorthands that prepare, bind and run one statement.
  std::vector<Row> select(const QString& sql, const Params& params = {});
  std::optional<Row> selectOne(const QString& sql, const Params& params = {});
  // The first column of the first row; NULL when there is no row.
  Value scalar(const QString& sql, const Params& params = {});
  // Returns the number of rows inserted, updated or deleted.
  int execute(const QString& sql, const Params& params = {});
  // For "insert ... returning", "execute procedure": the one output row.
  Row executeReturning(const QString& sql, const Params& params = {});
  // Runs a statement exactly as written, with no parameters: schema changes
  // and creation scripts (whose procedure bodies use ":name" themselves).
  // Never for text that holds anything a user typed.
  void executeDdl(const QString& sql);

  std::shared_ptr<detail::TransactionState> state() const { return state_; }

 private:
  std::shared_ptr<detail::TransactionState> state_;
};

// A savepoint inside a transaction: work after it can be undone alone. Undone
// when it goes out of scope unless released, so a failing step leaves
// nothing half written.
class Savepoint {
 public:
  explicit Savepoint(Transaction& transaction);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;

  void release();   // keeps the work
  void rollback();  // undoes the work since the savepoint

 private:
  Transaction transaction_;
  QString name_;
  bool pending_ = true;
};

}  // namespace vexo::db
