// main() of window tests: one application object for the whole run (the
// programs' own), created before and destroyed after every test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shared/app/guarded_application.h"

namespace {

// Windows under test never need a screen: they get an offscreen one of
// 1920 x 1080, a common desktop monitor, which screenshot tests hold them to
// (test discovery runs without the test environment, so say it here), and
// beside it the forecourt's 1024 x 768 (testing::stationScreen()) and a
// 1280 x 800 laptop's, the back office's smaller desktops.
std::filesystem::path offscreenStation() {
  const std::filesystem::path config =
      std::filesystem::temp_directory_path() / ("vexo-screen-" + std::to_string(::getpid()) + ".json");
  std::ofstream(config) << R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080},)"
                        << R"( {"name": "station", "x": 1920, "y": 0, "width": 1024, "height": 768},)"
                        << R"( {"name": "laptop", "x": 2944, "y": 0, "width": 1280, "height": 800}]})";
  return config;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::filesystem::path screen;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen") {
    screen = offscreenStation();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screen.c_str());
  }
  int result = 0;
  {
    vexo::app::GuardedApplication app(argc, argv);  // the programs' own, with its guard
    result = RUN_ALL_TESTS();
  }
  if (!screen.empty()) std::filesystem::remove(screen);
  return result;
}
