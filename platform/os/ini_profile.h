#pragma once
// Windows-style profile (INI) files, as the station's programs expect them:
// section and key names compare without regard to case, every value is text,
// each write reaches the disk at once, and other lines keep their order.
// Several programs and threads may complete one file at the same moment:
// every change is one locked read-modify-write that replaces the file
// through a temporary file, so no write loses another's key or leaves half
// a file behind. A rewritten file keeps its mode, group and (where the
// writer may set it) owner; a new one gets the profile's FileAccess,
// whatever the umask. A UTF-8 byte order mark at the start is read as
// nothing.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexo::os {

struct IniError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The lock stayed with another program past the profile's wait.
struct IniLockTimeout : IniError {
  using IniError::IniError;
};

// Who may use a file the profile creates, and its lock file: the mode bits
// (the umask does not narrow or widen them) and the group (empty: the
// creator's own; a group the creator may not give is left as the creator's).
struct FileAccess {
  mode_t mode = 0644;
  std::string group;
};

// Gives an open file `access` (used for new files beside the profile, such
// as a key file).
void giveAccess(int fd, const FileAccess& access);

struct IniEntry {
  std::string section;
  std::string key;
  std::string value;
};

class IniProfile {
 public:
  explicit IniProfile(std::filesystem::path file, FileAccess access = {});

  const std::filesystem::path& path() const { return file_; }
  // How long a change waits for another program's lock before it throws
  // IniLockTimeout (5 seconds unless set).
  void setLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }

  // The value of an existing key (an empty value counts as existing). A
  // missing file reads as empty; every read of a file that is there but
  // cannot be read (no permission, not a file) throws IniError.
  std::optional<std::string> read(const std::string& section, const std::string& key) const;
  bool keyExists(const std::string& section, const std::string& key) const;
  bool sectionExists(const std::string& section) const;

  std::string readString(const std::string& section, const std::string& key, const std::string& fallback) const;
  // Decimal integers; a text that is not a number gives the fallback.
  long long readInteger(const std::string& section, const std::string& key, long long fallback) const;
  // Read as an integer: any number other than 0 is true ("3" is true).
  bool readBool(const std::string& section, const std::string& key, bool fallback) const;

  // Sets one value, adding the key at the end of its section (and the section
  // at the end of the file) when missing. Throws IniError on failure
  // (IniLockTimeout when another program holds the file too long).
  void writeString(const std::string& section, const std::string& key, const std::string& value);
  void writeInteger(const std::string& section, const std::string& key, long long value);
  void writeBool(const std::string& section, const std::string& key, bool value);

  // Adds every entry whose key is missing, in order, never changing an
  // existing key; checking and adding is one locked step, so whichever
  // program comes first fixes the defaults. Returns how many were added.
  // Throws IniError when the file cannot be written (nothing of that step
  // is kept then).
  int addMissing(const std::vector<IniEntry>& entries);

  std::vector<std::string> sections() const;
  std::vector<std::string> keys(const std::string& section) const;

 private:
  std::filesystem::path file_;
  FileAccess access_;
  std::chrono::milliseconds lockWait_{5000};
};

}  // namespace vexo::os
