// A stop signal ends every running event loop once the work under way is
// done, and the handlers it replaced come back afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <vector>

#include "shared/app/stop_signals.h"

using vexo::app::StopSignals;

namespace {

void replaced(int) {}

sighandler_t handlerOf(int signal) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

TEST(StopSignals, EndTheWorkUnderWayThenEveryEventLoop) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    std::signal(SIGTERM, replaced);  // as the database client library does
    std::signal(SIGINT, replaced);
    std::vector<std::string> order;
    int outerResult = -1;
    {
      StopSignals stop;
      QObject::connect(&stop, &StopSignals::stopping, [&](int s) { order.push_back("stopping " + std::to_string(s)); });
      QTimer::singleShot(0, [&] {
        // A pass that opens a box: the signal comes while the box is open.
        QTimer::singleShot(0, [&] { std::raise(signal); });
        QEventLoop box;
        order.push_back("box shown");
        box.exec();
        order.push_back("box returned");
        order.push_back("pass ends");
      });
      outerResult = stop.exec();
      order.push_back("exec returned");
      EXPECT_EQ(stop.received(), signal);
      EXPECT_NE(handlerOf(signal), replaced);
    }
    EXPECT_EQ(outerResult, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"box shown", "stopping " + std::to_string(signal), "box returned",
                                               "pass ends", "exec returned"}));
    EXPECT_EQ(handlerOf(SIGTERM), replaced) << "given back";
    EXPECT_EQ(handlerOf(SIGINT), replaced);
  }
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

// A signal during the start-up ends the program at exec(), before its
// event loop runs; exec() takes the signals back from a handler installed
// meanwhile (the database client library's on its first connection).
TEST(StopSignals, ASignalDuringTheStartUpEndsTheProgramAtExec) {
  bool ran = false;
  {
    StopSignals stop;
    std::raise(SIGTERM);
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_EQ(stop.exec(), 0);
    EXPECT_FALSE(ran) << "the event loop never ran";
    EXPECT_EQ(stop.received(), SIGTERM);
  }
  {
    StopSignals stop;
    std::signal(SIGTERM, replaced);
    QTimer::singleShot(0, [&] { std::raise(SIGTERM); });
    EXPECT_EQ(stop.exec(), 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(stop.received(), SIGTERM);
  }
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace
