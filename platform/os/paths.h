#pragma once
// Where the station's files live. The programs were written for Windows:
// "beside the program", "the Windows directory" and the "c:\" root each
// become one function here, with an environment override so tests and the
// demo can point them at a scratch folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace vexo::os {

// The folder the running program's file is in.
std::filesystem::path executableDirectory();

// The station directory an installation names for its programs: the first
// line of the file "station-directory" beside the program (an absolute
// path); empty in a build's program directory.
std::filesystem::path installedStationDirectory();

// The directory of the running program (VEXO_PROGRAM_DIR overrides; an
// installed program's is the station directory).
std::filesystem::path programDirectory();

// Stand-in for the Windows directory, home of machine-wide INI files such as
// Zelt.ini (VEXO_WINDOWS_DIR overrides; an installed program's is the
// station directory; default ~/.config/vexoposto).
std::filesystem::path windowsDirectory();

// Stand-in for the "c:\" root (VEXO_C_ROOT overrides; default
// ~/.local/share/vexoposto/c).
std::filesystem::path cDriveRoot();

// The group of the station's users, whose programs share the configuration
// file (VEXO_STATION_GROUP overrides; default "vexoposto").
std::string stationGroup();

// A Windows path under "c:\" (or any drive) mapped under cDriveRoot():
// "c:\zelt32dll.txt" becomes cDriveRoot()/"zelt32dll.txt". Other texts are
// taken as Linux paths and returned as they are.
std::filesystem::path fromWindowsPath(std::string_view path);

}  // namespace vexo::os
