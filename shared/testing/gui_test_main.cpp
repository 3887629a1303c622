// main() of window tests: one application object for the whole run (the
// programs' own), created before and destroyed after every test.
#include <gtest/gtest.h>

#include "platform/testing/offscreen_station.h"
#include "shared/app/guarded_application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vexo::testing::OffscreenStation screen;
  vexo::app::GuardedApplication app(argc, argv);  // the programs' own, with its guard
  return RUN_ALL_TESTS();
}
