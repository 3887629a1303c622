#pragma once
// Prepared statements with named parameters, and cursors over their rows.
//
// Parameters are written ":NAME" (or ":1", ":2" ...) in the SQL text and are
// always sent as bound values, never spliced into the text. Every parameter
// of the text must be given a value (NULL included) and no other name may be
// given: a missing or unknown one is an error, not a silent NULL.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "shared/db/transaction.h"
#include "shared/db/value.h"

namespace vexo::db {

namespace detail {
struct StatementState;
struct CursorState;
}  // namespace detail

class Cursor {
 public:
  // Moves to the next row; false after the last one (the cursor then closes).
  bool next();
  const Row& row() const;
  void close();
  const std::vector<Column>& columns() const;

 private:
  friend class Statement;
  explicit Cursor(std::shared_ptr<detail::CursorState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::CursorState> state_;
};

class Statement {
 public:
  // Prepares the statement in the transaction, which it then runs in. The
  // transaction handle may be committed and started again in between.
  Statement(const Transaction& transaction, const QString& sql);

  // Parameter names in order of first appearance, upper case.
  const std::vector<QString>& parameterNames() const;
  const std::vector<Column>& columns() const;
  const QString& sql() const;

  Cursor open(const Params& params = {});
  std::vector<Row> fetchAll(const Params& params = {});
  // Runs a statement without a result set; returns the rows it inserted,
  // updated or deleted.
  int execute(const Params& params = {});
  // Runs a statement with one output row (RETURNING, EXECUTE PROCEDURE).
  Row executeReturning(const Params& params = {});

 private:
  std::shared_ptr<detail::StatementState> state_;
};

// Told the engine's detailed plan of every statement as it is prepared
// (the text as given, the plan as the engine writes it; a statement without
// one is not told), from whichever thread prepares it: the plan test reads
// the programs' own statements through it. Empty: none (the default).
using PlanObserver = std::function<void(const QString& sql, const QString& plan)>;
void setPlanObserver(PlanObserver observer);

}  // namespace vexo::db
