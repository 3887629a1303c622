/*
 * Answers clock() with the installed Clock when setClock has set one and with a static wall-clock
 * instance otherwise.
 */
#include "base/clock/clock.h"

namespace vexo {
namespace {

struct SystemClock final : Clock {
  QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock systemClock;
const Clock* installed = nullptr;

}  // namespace

const Clock& clock() { return installed ? *installed : systemClock; }
void setClock(const Clock* c) { installed = c; }

}  // namespace vexo
