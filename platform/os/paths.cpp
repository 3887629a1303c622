/*
 * Resolves the station's folders from environment overrides, an installed "station-directory"
 * file, or XDG and home defaults, and maps drive-letter Windows paths under cDriveRoot.
 * programDirectory and windowsDirectory both prefer the installed station directory over their
 * defaults.
 */
#include "platform/os/paths.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>

namespace vexo::os {
namespace {

std::filesystem::path fromEnv(const char* name) {
  // An empty variable counts as unset, the same as a missing one.
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path home() {
  auto h = fromEnv("HOME");
  // Without HOME, the defaults fall under the system temporary folder.
  return h.empty() ? std::filesystem::temp_directory_path() : h;
}

}  // namespace

std::filesystem::path executableDirectory() {
  std::error_code ec;
  // The link names the running binary; if it cannot be read, the current working directory is used
  // instead.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::filesystem::path installedStationDirectory() {
  std::ifstream named(executableDirectory() / "station-directory");
  std::string line;
  // A missing file, an empty first line or a relative path all give an empty path, so callers fall
  // back to their defaults.
  if (!named || !std::getline(named, line) || line.empty() || line.front() != '/') return {};
  return line;
}

std::filesystem::path programDirectory() {
  if (auto dir = fromEnv("VEXO_PROGRAM_DIR"); !dir.empty()) return dir;
  if (auto station = installedStationDirectory(); !station.empty()) return station;
  return executableDirectory();
}

std::filesystem::path windowsDirectory() {
  if (auto dir = fromEnv("VEXO_WINDOWS_DIR"); !dir.empty()) return dir;
  if (auto station = installedStationDirectory(); !station.empty()) return station;
  auto config = fromEnv("XDG_CONFIG_HOME");
  // For example, with XDG_CONFIG_HOME unset and HOME=/home/u, this gives
  // /home/u/.config/vexoposto.
  return (config.empty() ? home() / ".config" : config) / "vexoposto";
}

std::filesystem::path cDriveRoot() {
  if (auto dir = fromEnv("VEXO_C_ROOT"); !dir.empty()) return dir;
  auto data = fromEnv("XDG_DATA_HOME");
  return (data.empty() ? home() / ".local" / "share" : data) / "vexoposto" / "c";
}

std::string stationGroup() {
  const char* value = std::getenv("VEXO_STATION_GROUP");
  return value && *value ? value : "vexoposto";
}

std::filesystem::path fromWindowsPath(std::string_view path) {
  // Any letter followed by a colon counts as a drive, so "D:" maps under the same root as "c:".
  bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  if (!drive) return std::filesystem::path(std::string(path));
  auto rest = std::string(path.substr(2));
  for (auto& c : rest)
    if (c == '\\') c = '/';
  while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
  return cDriveRoot() / rest;
}

}  // namespace vexo::os
