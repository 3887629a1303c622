/*
 * Builds DbError from a message, SQL code, status-code list and SQLSTATE, and classifies it by
 * whether given Firebird codes appear in that list. Each check is true when any of its codes is
 * present, so one error can be several kinds at once.
 */
#include "shared/db/error.h"

#include <QRegularExpression>

#include <algorithm>
#include <ibase.h>  // iberror.h needs its types
#include <iberror.h>

namespace vexo::db {

// what() carries the message converted by toStdString, which is UTF-8.
DbError::DbError(QString message, int sqlCode, std::vector<std::intptr_t> codes, QString sqlState)
    : std::runtime_error(message.toStdString()),
      message_(std::move(message)),
      sqlCode_(sqlCode),
      codes_(std::move(codes)),
      sqlState_(std::move(sqlState)) {}

bool DbError::hasCode(std::intptr_t code) const {
  return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool DbError::isLockConflict() const {
  return hasCode(isc_lock_conflict) || hasCode(isc_update_conflict) || hasCode(isc_deadlock);
}

bool DbError::isUniqueViolation() const { return hasCode(isc_unique_key_violation) || hasCode(isc_no_dup); }

bool DbError::isForeignKeyViolation() const { return hasCode(isc_foreign_key); }

bool DbError::isStringTruncation() const { return hasCode(isc_string_truncation); }

// Empty unless a unique or foreign-key violation. A message holding constraint "PK_X" yields PK_X,
// and one with no quoted name yields empty.
QString DbError::violatedConstraint() const {
  if (!isUniqueViolation() && !isForeignKeyViolation()) return {};
  static const QRegularExpression named(QStringLiteral("constraint \"([^\"]+)\""));
  return named.match(message_).captured(1);
}

// LinkDown relies on this, adding isc_network_error when the cause has none of these codes.
bool DbError::isConnectionLost() const {
  return hasCode(isc_network_error) || hasCode(isc_net_read_err) || hasCode(isc_net_write_err) ||
         hasCode(isc_shutdown) || hasCode(isc_att_shutdown) || hasCode(isc_conn_lost);
}

}  // namespace vexo::db
