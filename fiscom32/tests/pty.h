#pragma once
// A pseudo-terminal whose master end the test holds: the far end of a
// serial line (what the printer would send and receive).
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace vexo::fiscom::testing {

class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128] = {};
    if (master_ < 0 || ::grantpt(master_) || ::unlockpt(master_) || ::ptsname_r(master_, name, sizeof name))
      throw std::runtime_error("no pseudo-terminal");
    path_ = name;
  }
  ~Pty() { ::close(master_); }

  const std::string& path() const { return path_; }
  int master() const { return master_; }

  void send(const std::string& bytes) const {
    if (::write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) throw std::runtime_error("write");
  }
  // What arrives within `limit`, up to `count` bytes.
  std::string receive(std::size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) const {
    std::string got;
    auto end = std::chrono::steady_clock::now() + limit;
    while (got.size() < count) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{master_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) break;
      char buffer[4096];
      ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n <= 0) break;
      got.append(buffer, std::size_t(n));
    }
    return got;
  }
  // Whatever is there now.
  std::string drain() const { return receive(1 << 20, std::chrono::milliseconds(50)); }

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace vexo::fiscom::testing
