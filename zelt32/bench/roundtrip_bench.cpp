// Median round trip of ZeltLerEstado against the simulator on loopback, next
// to a bare TCP request and reply of the same sizes, and their ratio. The
// goal is a ratio of at most 1.5: the library should add little to the
// network's own cost.
//
//   zelt-roundtrip-bench [--rounds N] [--pumps N]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "sim/concentrator/concentrator_sim.h"
#include "zelt32/client.h"
#include "zelt32/wire.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes the samples by value because nth_element reorders them, and it orders only enough to put
// the middle element in place. With an even count it picks the upper of the two middle values:
// 5000 samples give index 2500, the 2501st smallest. Every caller passes at least 10 samples,
// since --rounds is at least 10, so the index is always in range.
double medianMicros(std::vector<double> samples) {
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

// Turns off Nagle's algorithm so that a three-byte request leaves at once instead of waiting for
// more data. Both ends of the bare connection set it, as Connection does for its own socket, so
// the two measurements send the same way.
void noDelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// recv may return fewer bytes than asked, so this loops until `size` bytes have arrived. It
// answers false on a socket error or when the peer closes (recv returns 0), and that false is what
// ends the server's loop.
bool readExactly(int fd, char* buffer, std::size_t size) {
  for (std::size_t got = 0; got < size;) {
    ssize_t n = ::recv(fd, buffer + got, size - got, 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// A server that answers every request of `requestSize` bytes with `reply`.
class BareServer {
 public:
  // The zeroed address has port 0, so the kernel picks a free loopback port and getsockname reads
  // it back into port_. The backlog of 1 fits the single client this server accepts.
  BareServer(std::size_t requestSize, std::string reply) : requestSize_(requestSize), reply_(std::move(reply)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(listener_, 1);
    socklen_t size = sizeof at;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
    // The thread serves the one accepted connection. Each time a whole request of requestSize_
    // bytes has arrived it sends the fixed reply, whatever the request held, until the client
    // closes or a send fails.
    thread_ = std::thread([this] {
      int fd = ::accept(listener_, nullptr, nullptr);
      noDelay(fd);
      std::vector<char> request(requestSize_);
      while (readExactly(fd, request.data(), request.size()))
        if (::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL) < 0) break;
      ::close(fd);
    });
  }
  // Joining waits for the serving thread, which ends only after the client's socket closes.
  // bareRoundTrips therefore closes its socket before the server goes out of scope.
  ~BareServer() {
    thread_.join();
    ::close(listener_);
  }
  std::uint16_t port() const { return port_; }

 private:
  std::size_t requestSize_;
  std::string reply_;
  int listener_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// Times the same exchange as the library run, but over a raw socket: the request is sent and then
// exactly reply.size() bytes are read back.
std::vector<double> bareRoundTrips(int rounds, const std::string& request, const std::string& reply) {
  BareServer server(request.size(), reply);
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(server.port());
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
  noDelay(fd);
  std::vector<char> buffer(reply.size());
  std::vector<double> samples;
  // Runs rounds + rounds/10 exchanges and drops the first rounds/10 as warm-up, which leaves
  // exactly `rounds` samples. For example, 5000 rounds run 5500 exchanges and keep the last 5000.
  for (int i = 0; i < rounds + rounds / 10; ++i) {
    auto start = Clock::now();
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    readExactly(fd, buffer.data(), buffer.size());
    if (i >= rounds / 10) samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  ::close(fd);
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5000, pumps = 8;
  // Options come in name/value pairs. Unknown names are skipped, and a last name with no value
  // after it is ignored. The floor of 10 rounds keeps at least one warm-up round and a non-empty
  // median. The 1..99 clamp on pumps matches the 99 state characters lerEstado accepts.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--rounds") rounds = std::max(10, std::atoi(argv[i + 1]));
    if (arg == "--pumps") pumps = std::clamp(std::atoi(argv[i + 1]), 1, 99);
  }

  vexo::sim::ForecourtSetup setup = vexo::sim::demoForecourt();
  setup.pumps.resize(static_cast<std::size_t>(pumps), {{1}});
  vexo::sim::ConcentratorSim sim(setup);
  vexo::zelt::Settings settings;
  settings.port = sim.start();
  // The process id in the name keeps parallel runs from sharing a log file; the file is removed
  // once the client is gone.
  settings.logFile = std::filesystem::temp_directory_path() / ("zelt-bench-" + std::to_string(::getpid()) + ".txt");

  std::string stateReply;
  std::vector<double> library;
  {
    vexo::zelt::Client client(settings);
    // 100 bytes: up to 99 state digits and the NUL, as lerEstado requires.
    char states[100];
    for (int i = 0; i < rounds + rounds / 10; ++i) {
      auto start = Clock::now();
      // Pump 0 asks for the state of every pump, so the reply grows with --pumps.
      if (client.lerEstado(0, states) != 0) {
        std::fprintf(stderr, "ZeltLerEstado failed\n");
        return 1;
      }
      if (i >= rounds / 10) library.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
  }
  std::filesystem::remove(settings.logFile);
  // The command echo and one state per pump, framed by STX and ETX, so that the bare run moves a
  // reply of the same size as the library's.
  stateReply = vexo::zelt::wire::kStx + std::string("B00") + sim.forecourt().states() + vexo::zelt::wire::kEtx;
  sim.stop();

  // Runs only after the simulator has stopped, so the two measurements never share loopback at the
  // same time.
  auto bare = bareRoundTrips(rounds, "B00", stateReply);
  double libraryMedian = medianMicros(library), bareMedian = medianMicros(bare);
  std::printf("rounds: %d, pumps: %d, reply: %zu bytes\n", rounds, pumps, stateReply.size());
  std::printf("ZeltLerEstado median round trip: %.1f us\n", libraryMedian);
  std::printf("bare TCP median round trip:      %.1f us\n", bareMedian);
  // A ratio above 1 means the library's round trip is slower than the bare one.
  std::printf("ratio: %.2f (goal: at most 1.5)\n", libraryMedian / bareMedian);
  return 0;
}
