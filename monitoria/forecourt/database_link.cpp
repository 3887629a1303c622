/*
 * Runs work on the database attachment and makes a new connection when one is lost. A lost
 * connection reconnects at once and reruns the work with again set. A failed reconnect marks the
 * link down, and while it is down each run throws AlreadyReported until the retry time passes and
 * a reconnect succeeds.
 */
#include "monitoria/forecourt/database_link.h"

#include <stdexcept>

#include "monitoria/forecourt/fueling.h"
#include "shared/db/error.h"
#include "shared/log/console_log.h"
#include "shared/util/clock.h"

namespace vexo::monitoria {
namespace {

const char* const kOutage =
    "Conexão com a Base de Dados perdida.\n"
    "Os abastecimentos terminados serão gravados quando ela voltar.";

}  // namespace

DatabaseLink::DatabaseLink(db::Attachment database, Connect connect)
    : database_(std::move(database)), connect_(std::move(connect)) {}

void DatabaseLink::run(const Work& work) {
  bool again = false;
  if (down_) {
    if (!attemptDue() || !reconnect()) throw AlreadyReported(kOutage);
    again = true;  // the last attempt before the outage may have been committed
  }
  try {
    return work(database_, again);
  } catch (const db::DbError& error) {
    // Without a connect function, or for any other error, the error passes on unchanged.
    if (!connect_ || !error.isConnectionLost()) throw;
    consoleLog(QStringLiteral("Monitoria: conexão com a Base de Dados perdida: ") + error.message());
    if (!reconnect()) throw std::runtime_error(std::string(kOutage) + "\n\n" + error.message().toStdString());
  }
  // The rerun is outside the try, so a second failure passes to the caller.
  work(database_, true);
}

bool DatabaseLink::attemptDue() const {
  // Example: with the next attempt at 12:00:05 and the clock set back to 11:00:00, secsTo gives
  // 3605, which is over 5, so an attempt is due.
  const QDateTime now = clock().now();
  // A clock set back must not hold the next attempt until it catches up.
  return now >= nextAttempt_ || now.secsTo(nextAttempt_) > kRetryInterval.count();
}

bool DatabaseLink::reconnect() {
  try {
    database_ = connect_();
    down_ = false;
  } catch (const std::exception&) {
    down_ = true;
    nextAttempt_ = clock().now().addSecs(kRetryInterval.count());
  }
  return !down_;
}

}  // namespace vexo::monitoria
