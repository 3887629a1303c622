#pragma once
// Runs the Qt event loop until a condition holds or the limit passes.
#include <QDeadlineTimer>
#include <QtTest/QTest>
#include <functional>

namespace vexo::monitoria::testing {

inline bool waitFor(const std::function<bool()>& condition, int limitMs = 10000) {
  QDeadlineTimer deadline(limitMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(5);
  }
  return true;
}

}  // namespace vexo::monitoria::testing
