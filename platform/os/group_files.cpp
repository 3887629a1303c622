/*
 * Creates folders and shares files with the station group: makeGroupFolder climbs to the first
 * existing ancestor and makes each missing folder below it, and shareWithGroup changes a file's
 * mode only when the effective user owns it.
 */
#include "platform/os/group_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vexo::os {

bool makeGroupFolder(const std::filesystem::path& folder) {
  struct stat there {};
  if (::stat(folder.c_str(), &there) == 0) {
    // An existing non-folder fails with ENOTDIR, and an existing folder succeeds with errno
    // cleared.
    errno = S_ISDIR(there.st_mode) ? 0 : ENOTDIR;
    return S_ISDIR(there.st_mode);
  }
  if (errno != ENOENT) return false;
  const std::filesystem::path parent = folder.parent_path();
  // Stops at an empty parent (a bare name like "a") or a root that is its own parent.
  if (!parent.empty() && parent != folder && !makeGroupFolder(parent)) return false;
  // EEXIST after the failed stat counts as made.
  if (::mkdir(folder.c_str(), kGroupFolderMode) != 0) return errno == EEXIST;
  // mkdir narrows the mode by the umask, and may drop the set-group-ID bit.
  ::chmod(folder.c_str(), kGroupFolderMode);
  return true;
}

void shareWithGroup(const std::filesystem::path& file) {
  struct stat made {};
  if (::stat(file.c_str(), &made) == 0 && made.st_uid == ::geteuid()) ::chmod(file.c_str(), kGroupFileMode);
}

void shareWithGroup(int fd) {
  struct stat made {};
  if (::fstat(fd, &made) == 0 && made.st_uid == ::geteuid()) ::fchmod(fd, kGroupFileMode);
}

}  // namespace vexo::os
