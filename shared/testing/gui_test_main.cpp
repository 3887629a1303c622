// main() of window tests: one application object for the whole run (the
// programs' own), created before and destroyed after every test.
#include <gtest/gtest.h>

#include "shared/app/guarded_application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Windows under test never need a screen (test discovery runs without
  // the test environment, so say it here).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  vexo::app::GuardedApplication app(argc, argv);  // the programs' own, with its guard
  return RUN_ALL_TESTS();
}
