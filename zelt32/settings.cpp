/*
 * Builds the station's Settings from the defaults, the [DLL] section of Zelt.ini and two
 * environment variables. Values that are out of range, or that fail to read, leave the default in
 * place.
 */
#include "zelt32/settings.h"

#include <cstdlib>
#include <string_view>

#include "platform/os/ini_profile.h"
#include "platform/os/paths.h"

namespace vexo::zelt {
namespace {

// A whole positive number from the environment, or 0.
long long environmentNumber(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return 0;
  char* end = nullptr;
  // Only text that is entirely digits is taken: "12x", "-5" and "0" all give 0.
  long long value = std::strtoll(text, &end, 10);
  return *end == '\0' && value > 0 ? value : 0;
}

}  // namespace

Settings Settings::station() {
  Settings settings;
  // An exception part way through keeps the values already read and the defaults for the rest.
  try {
    vexo::os::IniProfile zeltIni(vexo::os::windowsDirectory() / "Zelt.ini");
    settings.host = zeltIni.readString("DLL", "IP", "127.0.0.1").substr(0, 499);
    const long long kilobytes = zeltIni.readInteger("DLL", "TamanhoMaximoLogKB", 10240);
    // A value of zero or less keeps the default limit; 2048 KB gives 2097152 bytes.
    if (kilobytes > 0) settings.logByteLimit = static_cast<std::uintmax_t>(kilobytes) * 1024;
    const long long kept = zeltIni.readInteger("DLL", "ArquivosDeLog", 5);
    // Counts outside 0 to 99 keep the default of 5.
    if (kept >= 0 && kept <= 99) settings.logFilesKept = static_cast<int>(kept);
  } catch (const std::exception&) {
    // an unreadable file reads as a missing one
  }
  // Port 0 and ports from 65536 upward are ignored.
  if (auto port = environmentNumber("VEXO_ZELT_PORT"); port > 0 && port < 65536)
    settings.port = static_cast<std::uint16_t>(port);
  if (auto limit = environmentNumber("VEXO_ZELT_REPLY_LIMIT_MS")) settings.replyLimit = milliseconds(limit);
  settings.logFile = vexo::os::fromWindowsPath("c:\\zelt32dll.txt");
  return settings;
}

}  // namespace vexo::zelt
