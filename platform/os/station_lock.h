#pragma once
// A lock that one process of the station holds at a time, whoever runs it
// and on whichever machine shares the station's directory: an advisory lock
// (flock, which NFS carries across machines) on a file in that directory.
// The installation makes the directory for the station's group alone, so
// nobody outside it can make the file first; the file is opened without
// following a link, and the lock goes with the process, however it ends.
//
//   std::string holder;
//   auto lock = os::StationLock::take(stationDir / "Monitoria.lock", "maria em posto-1", &holder);
//   if (!lock) ... holder says who runs it ("maria em posto-1 (processo 4242)")
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/os/ini_profile.h"

namespace vexo::os {

// The lock file cannot be opened or locked at all (not: held by another).
class StationLockError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StationLock {
 public:
  // Takes the lock, writing `who` and the process number into the file for
  // a copy that finds it taken. Null when another process holds it:
  // `holder` is then what that one wrote. A missing file is made with
  // `access`. Throws StationLockError when the file is of no use.
  static std::unique_ptr<StationLock> take(const std::filesystem::path& file, const std::string& who,
                                           std::string* holder, const FileAccess& access = {0660, {}});
  ~StationLock();
  StationLock(const StationLock&) = delete;
  StationLock& operator=(const StationLock&) = delete;

  // "maria em posto-1": the user and the machine of this process.
  static std::string thisProcess();

 private:
  explicit StationLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace vexo::os
