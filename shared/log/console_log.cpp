/*
 * Writes one stamped line to standard error, holding a function-local mutex so lines from
 * different threads never interleave, and flushes each line at once.
 */
#include "shared/log/console_log.h"
#include "base/clock/clock.h"

#include <QDateTime>
#include <cstdio>
#include <mutex>

namespace vexo {

void consoleLog(const QString& line) {
  static std::mutex writing;
  const QByteArray text =
      (clock().now().toString(u"dd/MM/yyyy hh:mm:ss") + QStringLiteral(" - ") + line + u'\n').toUtf8();
  std::lock_guard lock(writing);
  std::fwrite(text.constData(), 1, std::size_t(text.size()), stderr);
  std::fflush(stderr);
}

}  // namespace vexo
