#include "shared/app/guard.h"

#include <stdexcept>

#include "shared/log/audit_log.h"
#include "shared/ui/error_message.h"

namespace vexo::app {

void reportHandlerError(const QString& what, const std::exception* error) noexcept {
  static int showing = 0;
  try {
    const std::runtime_error unknown("exceção que não é std::exception");
    const std::exception& cause = error ? *error : unknown;
    if (showing > 0) {
      WriteErrorLog(what, ui::errorText(cause).cause);
      return;
    }
    ++showing;
    struct Shown {
      ~Shown() { --showing; }
    } shown;
    ui::reportError(what, cause);
  } catch (...) {
    // The log and the box failed themselves; nothing is left to tell it by.
  }
}

}  // namespace vexo::app
