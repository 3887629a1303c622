/*
 * Measures the database's cost to the benchmark by walking /proc. packetsToDatabase finds this
 * process's sockets whose peer is on the given port and adds up the data segments each has sent.
 * databaseServerMs finds the processes named firebird and turns their user and system clock ticks
 * into milliseconds. Both go through forEachNumber, which visits only the numeric entries of a
 * folder.
 */
#include "mirante/bench/database_traffic.h"

#include <dirent.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace vexo::bench {
namespace {

// The numbers of /proc's entries that are processes or file descriptors.
template <class Each>
void forEachNumber(const std::string& folder, Each each) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    const long number = std::strtol(entry->d_name, &end, 10);
    // Only names that are whole numbers pass: "." and "self" parse no digit and are skipped.
    if (end != entry->d_name && *end == '\0') each(number);
  }
  ::closedir(dir);
}

bool isConnectionTo(int fd, int port) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  // Descriptors that are not connected sockets fail here and are skipped.
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
  if (peer.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port) == port;
  if (peer.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port) == port;
  return false;
}

}  // namespace

std::uint64_t packetsToDatabase(int serverPort) {
  std::uint64_t packets = 0;
  forEachNumber("/proc/self/fd", [&](long fd) {
    if (!isConnectionTo(int(fd), serverPort)) return;
    tcp_info info{};
    socklen_t length = sizeof info;
    // A failed getsockopt adds nothing, so such a socket counts as zero.
    if (::getsockopt(int(fd), IPPROTO_TCP, TCP_INFO, &info, &length) == 0) packets += info.tcpi_data_segs_out;
  });
  return packets;
}

double databaseServerMs() {
  double ms = 0;
  const double ticks = double(::sysconf(_SC_CLK_TCK));
  forEachNumber("/proc", [&](long pid) {
    const std::string process = "/proc/" + std::to_string(pid);
    std::string name;
    if (!(std::ifstream(process + "/comm") >> name) || name != "firebird") return;
    std::string stat;
    std::getline(std::ifstream(process + "/stat"), stat);
    // The fields after the name in parentheses: utime and stime are the 12th and 13th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
      if (i == 12) user = std::stoull(field);
      if (i == 13) system = std::stoull(field);
    }
    // For example, 250 ticks at 100 ticks a second give 2,500 ms.
    ms += double(user + system) * 1000.0 / ticks;
  });
  return ms;
}

}  // namespace vexo::bench
