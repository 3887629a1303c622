#pragma once
// Windows under test never need a screen: while an OffscreenStation lives,
// Qt's offscreen platform (unless another one was asked for) gets a screen
// of 1920 x 1080, a common desktop monitor, which screenshot tests hold
// windows to, and beside it the forecourt's 1024 x 768 (stationScreen() of
// screenshot.h). Made before the application object, gone after it (test
// discovery runs without the test environment, so it is said here).
#include <unistd.h>

#include <QByteArray>
#include <filesystem>
#include <fstream>
#include <string>

namespace vexo::testing {

class OffscreenStation {
 public:
  OffscreenStation() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen") return;
    config_ = std::filesystem::temp_directory_path() / ("vexo-screen-" + std::to_string(::getpid()) + ".json");
    std::ofstream(config_) << R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080},)"
                           << R"( {"name": "station", "x": 1920, "y": 0, "width": 1024, "height": 768}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config_.c_str());
  }
  ~OffscreenStation() {
    if (!config_.empty()) std::filesystem::remove(config_);
  }
  OffscreenStation(const OffscreenStation&) = delete;
  OffscreenStation& operator=(const OffscreenStation&) = delete;

 private:
  std::filesystem::path config_;
};

}  // namespace vexo::testing
