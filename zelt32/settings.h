#pragma once
// Where the concentrator server is and how long the library waits for it.
// The station's values come from Zelt.ini; tests set their own.
#include <chrono>
#include <cstddef>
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
  // Bytes the server sent unasked are read away before a command, up to
  // these; a server still sending past them loses the connection.
  std::size_t staleByteLimit = 4096;
  milliseconds staleTimeLimit{200};
  std::filesystem::path logFile;  // the log file (c:\zelt32dll.txt); empty: none
  // The log rolls over at this size, keeping the last `logFilesKept`
  // files beside it (zelt32dll.txt.1 the newest).
  std::uintmax_t logByteLimit = 10 * 1024 * 1024;
  int logFilesKept = 5;

  // The station's settings: [DLL] IP of Zelt.ini in the Windows directory
  // (default "127.0.0.1"), port 6000, a 10-second reply limit, the log file
  // "c:\zelt32dll.txt" under the c:\ root, rolled over at [DLL]
  // TamanhoMaximoLogKB kilobytes (10240) keeping [DLL] ArquivosDeLog
  // files (5). VEXO_ZELT_PORT and
  // VEXO_ZELT_REPLY_LIMIT_MS override port and limit, for the demo and
  // for tests that load the library.
  static Settings station();
};

}  // namespace vexo::zelt
