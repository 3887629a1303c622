/*
 * Turns a program's port name into a device path. A name starting with "/" passes through
 * unchanged. "COMn" is looked up under [Portas] in Fiscom32.ini in the Windows directory, with
 * /dev/ttyS<n-1> as the default. Anything else yields an empty string.
 */
#include "fiscom32/port_names.h"

#include <cctype>

#include "platform/os/ini_profile.h"
#include "platform/os/paths.h"

namespace vexo::fiscom {
namespace {

// The n of "COMn", or 0.
int comNumber(const std::string& name) {
  // Four to six characters means "COM" plus one to three digits, so the longest accepted name is
  // COM999.
  if (name.size() < 4 || name.size() > 6) return 0;
  for (int i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return 0;
  int n = 0;
  for (std::size_t i = 3; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

}  // namespace

std::string serialDevice(const std::string& portName) {
  if (portName.starts_with('/')) return portName;
  int n = comNumber(portName);
  if (n <= 0) return {};
  std::string key = "COM" + std::to_string(n), fallback = "/dev/ttyS" + std::to_string(n - 1);
  try {
    os::IniProfile settings(os::windowsDirectory() / "Fiscom32.ini");
    std::string configured = settings.readString("Portas", key, fallback);
    return configured.starts_with('/') ? configured : std::string();  // a path or nothing
  } catch (const std::exception&) {
    return fallback;  // an unreadable file reads as a missing one
  }
}

}  // namespace vexo::fiscom
