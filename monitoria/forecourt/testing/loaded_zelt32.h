#pragma once
// The Zelt32 library loaded by name, as a process of the station loads it,
// pointed at a concentrator on this machine (a simulator's port) with its
// log and Zelt.ini in a scratch folder. For tests and tools: the library
// reads its settings when it loads, so each LoadedZelt32 loads it afresh and
// unloads it when it goes.
//
//   vexo::sim::ConcentratorSim sim;
//   LoadedZelt32 zelt(ZELT32_LIBRARY, sim.start());
//   TZelt monitor(zelt.api(), recorder);
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "monitoria/forecourt/zelt32_library.h"

namespace vexo::monitoria::testing {

class LoadedZelt32 {
 public:
  LoadedZelt32(const std::string& library, int port,
               std::chrono::milliseconds replyLimit = std::chrono::milliseconds(500)) {
    static int serial = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("forecourt-zelt-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(folder_ / "windows");
    std::filesystem::create_directories(folder_ / "c");
    ::setenv("VEXO_WINDOWS_DIR", (folder_ / "windows").c_str(), 1);
    ::setenv("VEXO_C_ROOT", (folder_ / "c").c_str(), 1);
    ::setenv("VEXO_ZELT_PORT", std::to_string(port).c_str(), 1);
    ::setenv("VEXO_ZELT_REPLY_LIMIT_MS", std::to_string(replyLimit.count()).c_str(), 1);
    module_ = std::make_unique<Zelt32Module>(library);
  }
  ~LoadedZelt32() {
    module_.reset();
    for (const char* name : {"VEXO_WINDOWS_DIR", "VEXO_C_ROOT", "VEXO_ZELT_PORT", "VEXO_ZELT_REPLY_LIMIT_MS"})
      ::unsetenv(name);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  LoadedZelt32(const LoadedZelt32&) = delete;
  LoadedZelt32& operator=(const LoadedZelt32&) = delete;

  ZeltApi& api() { return module_->api(); }
  std::filesystem::path logFile() const { return folder_ / "c" / "zelt32dll.txt"; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<Zelt32Module> module_;
};

}  // namespace vexo::monitoria::testing
