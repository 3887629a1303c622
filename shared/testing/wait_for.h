#pragma once
// Waits for the event a test expects: checks `condition` often until it
// holds or `limit` passes, running the Qt event loop in between when the
// test has one (windows, sockets and timers of the test's own thread go on).
// The limit is generous, for a loaded machine: it only bounds a test whose
// event never comes, and says nothing of how fast it came.
//
//   ASSERT_TRUE(vexo::testing::waitFor([&] { return rows() == 2; }));
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QtTest/QTest>
#include <chrono>
#include <functional>
#include <thread>

namespace vexo::testing {

inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  constexpr auto kPause = std::chrono::milliseconds(10);
  const QDeadlineTimer deadline(limit);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) QTest::qWait(int(kPause.count()));
    else std::this_thread::sleep_for(kPause);
  }
  return true;
}

inline bool waitFor(const std::function<bool()>& condition, int limitMs) {
  return waitFor(condition, std::chrono::milliseconds(limitMs));
}

}  // namespace vexo::testing
