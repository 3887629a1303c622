#pragma once
// The wall clock, behind an interface so tests can set the date.
#include <QDateTime>

namespace vexo {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
};

const Clock& clock();
// Installs a clock (not owned); nullptr restores the system clock.
void setClock(const Clock* clock);

}  // namespace vexo
