// main() of the platform's window tests: one plain application object for
// the whole run, on the offscreen station screen.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/testing/offscreen_station.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vexo::testing::OffscreenStation screen;
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
