#pragma once
// A clock for tests: it shows the moment it was given until the test moves
// it, and stands in for the wall clock while it lives.
#include <QDateTime>

#include "base/clock/clock.h"

namespace vexo::testing {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(QDateTime start) : moment(std::move(start)) { setClock(this); }
  ~ManualClock() override { setClock(nullptr); }
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
  QDateTime now() const override { return moment; }
  QDateTime moment;
};

}  // namespace vexo::testing
