#pragma once
// The one error of the data-access layer: Firebird's own message and codes,
// or the layer's message for a misuse (unbound parameter, wrong conversion).
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vexo::db {

class DbError : public std::runtime_error {
 public:
  // `codes` is Firebird's status vector flattened to its error numbers
  // (isc_* values) in order; empty for the layer's own errors.
  DbError(QString message, int sqlCode = 0, std::vector<std::intptr_t> codes = {}, QString sqlState = {});

  // Firebird's text, several lines joined by "\n" ("lock conflict on no wait
  // transaction\n-deadlock\n..."). Never holds parameter values.
  const QString& message() const { return message_; }
  int sqlCode() const { return sqlCode_; }
  // The first error number (isc_lock_conflict ...), 0 for the layer's own.
  std::intptr_t gdsCode() const { return codes_.empty() ? 0 : codes_.front(); }
  const std::vector<std::intptr_t>& codes() const { return codes_; }
  const QString& sqlState() const { return sqlState_; }
  bool hasCode(std::intptr_t code) const;

  // Another transaction holds the row (a "nowait" transaction gets this at once).
  bool isLockConflict() const;
  bool isUniqueViolation() const;
  bool isForeignKeyViolation() const;
  // A text longer than the column or parameter it goes to.
  bool isStringTruncation() const;
  // The constraint a unique or foreign key violation names ("UQ_BOMBA_ID_BOMBA"); empty otherwise.
  QString violatedConstraint() const;
  // The connection is gone (network, server shut down).
  bool isConnectionLost() const;

 private:
  QString message_;
  int sqlCode_;
  std::vector<std::intptr_t> codes_;
  QString sqlState_;
};

}  // namespace vexo::db
