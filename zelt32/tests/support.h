#pragma once
// Helpers of the library's tests: a scratch folder, the log file's messages,
// settings with short limits, and waiting for a condition.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shared/testing/wait_for.h"
#include "sim/concentrator/forecourt.h"
#include "zelt32/settings.h"

namespace vexo::zelt::testing {

using vexo::testing::waitFor;

using namespace std::chrono_literals;

class ScratchDir {
 public:
  ScratchDir() {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("zelt32-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The log file's lines, raw (stamp and CR included).
inline std::vector<std::string> rawLogLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The messages of the log file: each line without its "MM/DD/YY HH:MM:SS - "
// stamp and its CR.
inline std::vector<std::string> logMessages(const std::filesystem::path& file) {
  std::vector<std::string> messages;
  for (auto line : rawLogLines(file)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    messages.push_back(line.size() >= 20 ? line.substr(20) : line);
  }
  return messages;
}

inline int countOf(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const auto& l : lines) n += l == line;
  return n;
}

// Settings against a local test server, with limits short enough for tests.
inline Settings quickSettings(std::uint16_t port, const std::filesystem::path& logFile) {
  Settings s;
  s.host = "127.0.0.1";
  s.port = port;
  s.replyLimit = 300ms;
  s.connectLimit = 500ms;
  s.quietGap = 50ms;
  s.retryDelay = 50ms;
  s.watchPeriod = 20ms;
  s.logFile = logFile;
  return s;
}

// A customer at `pump` who lifts `nozzle`, is authorised at once and pours
// `millilitres`; with `hangUp` the sale is then finished ('3').
inline void customerFuels(vexo::sim::Forecourt& f, int pump, int nozzle, std::int64_t millilitres,
                          bool hangUp = false) {
  f.handle("S" + std::string(pump < 10 ? "0" : "") + std::to_string(pump));
  f.liftNozzle(pump, nozzle);
  f.dispense(pump, millilitres);
  if (hangUp) f.hangUp(pump);
}

// A port on which nothing listens (taken from the system, then let go).
inline std::uint16_t unusedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
  socklen_t size = sizeof at;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
  ::close(fd);
  return ntohs(at.sin_port);
}

}  // namespace vexo::zelt::testing
