#pragma once
// Several people run the programs of one station, each as a user of the
// station's group (vexoposto), on the files of one station directory: every
// file and folder a program makes there is the group's to read and write,
// whatever the maker's umask. A folder carries the set-group-ID bit, so what
// is made in it belongs to the station's group as the station directory
// does.
#include <sys/types.h>

#include <filesystem>

namespace vexo::os {

inline constexpr mode_t kGroupFileMode = 0660;
inline constexpr mode_t kGroupFolderMode = 02770;

// Makes Folder and every missing folder above it, each with
// kGroupFolderMode; false (errno set) when it could not be made.
bool makeGroupFolder(const std::filesystem::path& folder);

// Gives a file this program just made kGroupFileMode (a file of another
// user is left as it is).
void shareWithGroup(const std::filesystem::path& file);
void shareWithGroup(int fd);

}  // namespace vexo::os
