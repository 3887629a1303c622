#pragma once
// Windows-style profile (INI) files, as the station's programs expect them:
// section and key names compare without regard to case, every value is text,
// each write reaches the disk at once, and other lines keep their order.
// Several programs and threads may complete one file at the same moment:
// every change is one locked read-modify-write that replaces the file
// through a temporary file, so no write loses another's key or leaves half
// a file behind.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexo::os {

struct IniError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct IniEntry {
  std::string section;
  std::string key;
  std::string value;
};

class IniProfile {
 public:
  explicit IniProfile(std::filesystem::path file);

  const std::filesystem::path& path() const { return file_; }

  // The value of an existing key (an empty value counts as existing).
  std::optional<std::string> read(const std::string& section, const std::string& key) const;
  bool keyExists(const std::string& section, const std::string& key) const;
  bool sectionExists(const std::string& section) const;

  std::string readString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  // Decimal integers; a text that is not a number gives the fallback.
  long long readInteger(const std::string& section, const std::string& key, long long fallback) const;
  // Read as an integer: any number other than 0 is true ("3" is true).
  bool readBool(const std::string& section, const std::string& key, bool fallback) const;

  // Sets one value, adding the key at the end of its section (and the section
  // at the end of the file) when missing. Throws IniError on failure.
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
};

}  // namespace vexo::os
