#pragma once
// Where the concentrator server is and how long the library waits for it.
// The station's values come from Zelt.ini; tests set their own.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vexo::zelt {

using std::chrono::milliseconds;

struct Settings {
  std::string host = "127.0.0.1";  // an IPv4 address or a host name, resolved once
  std::uint16_t port = 6000;
  milliseconds replyLimit{10000};   // from the send to the end of the reply
  milliseconds connectLimit{3000};  // one connection attempt
  milliseconds quietGap{50};        // ends a reply whose end the framing does not show
  milliseconds retryDelay{500};     // between connection attempts
  milliseconds watchPeriod{100};    // how often a live connection is looked at
  std::filesystem::path logFile;    // the log file (c:\zelt32dll.txt); empty: none

  // The station's settings: [DLL] IP of Zelt.ini in the Windows directory
  // (default "127.0.0.1"), port 6000, a 10-second reply limit, the log file
  // "c:\zelt32dll.txt" under the c:\ root. VEXO_ZELT_PORT and
  // VEXO_ZELT_REPLY_LIMIT_MS override port and limit, for the demo and
  // for tests that load the library.
  static Settings station();
};

}  // namespace vexo::zelt
