#include "platform/os/ini_profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace vexo::os {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool sameName(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

// The file as lines, with helpers that find sections and keys the way the
// profile functions do: first match wins, names without regard to case.
struct Lines {
  std::vector<std::string> lines;

  static Lines load(const std::filesystem::path& file) {
    Lines result;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      result.lines.push_back(line);
    }
    return result;
  }

  static std::optional<std::string> sectionName(std::string_view line) {
    auto t = trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    auto close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(trim(t.substr(1, close - 1)));
  }

  // Index of the section's header line, or npos.
  size_t findSection(const std::string& section) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (auto name = sectionName(lines[i]); name && sameName(*name, section)) return i;
    return std::string::npos;
  }

  // One past the section's last line.
  size_t sectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines.size() && !sectionName(lines[i])) ++i;
    return i;
  }

  static bool isKeyLine(std::string_view line, std::string_view key, std::string* value) {
    auto t = trim(line);
    if (t.empty() || t.front() == ';') return false;
    auto eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    if (!sameName(trim(t.substr(0, eq)), key)) return false;
    if (value) {
      auto v = trim(t.substr(eq + 1));
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      *value = std::string(v);
    }
    return true;
  }

  size_t findKey(size_t header, const std::string& key, std::string* value = nullptr) const {
    for (size_t i = header + 1, end = sectionEnd(header); i < end; ++i)
      if (isKeyLine(lines[i], key, value)) return i;
    return std::string::npos;
  }

  std::optional<std::string> read(const std::string& section, const std::string& key) const {
    auto header = findSection(section);
    if (header == std::string::npos) return std::nullopt;
    std::string value;
    if (findKey(header, key, &value) == std::string::npos) return std::nullopt;
    return value;
  }

  // Sets the key; returns true when a key was added rather than replaced.
  bool set(const std::string& section, const std::string& key, const std::string& value, bool onlyIfMissing) {
    auto header = findSection(section);
    if (header == std::string::npos) {
      if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
      lines.push_back("[" + section + "]");
      lines.push_back(key + "=" + value);
      return true;
    }
    auto at = findKey(header, key);
    if (at != std::string::npos) {
      if (!onlyIfMissing) {  // keep the key's spelling as the file has it
        auto t = trim(lines[at]);
        lines[at] = std::string(trim(t.substr(0, t.find('=')))) + "=" + value;
      }
      return false;
    }
    // A new key goes after the section's last non-blank line.
    size_t end = sectionEnd(header);
    while (end > header + 1 && trim(lines[end - 1]).empty()) --end;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), key + "=" + value);
    return true;
  }

  void save(const std::filesystem::path& file) const {
    auto temp = file;
    temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      if (!out) throw IniError("cannot write " + temp.string());
      for (const auto& line : lines) out << line << '\n';
      out.flush();
      if (!out) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw IniError("cannot write " + temp.string());
      }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
      std::filesystem::remove(temp, ec);
      throw IniError("cannot replace " + file.string());
    }
  }
};

// Exclusive lock on a companion file: the data file itself is replaced by
// rename, so it cannot carry the lock. flock locks belong to the open file
// description, so threads of one process exclude each other as well.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& file) {
    auto lockPath = file;
    lockPath += ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) throw IniError("cannot lock " + file.string());
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        throw IniError("cannot lock " + file.string());
      }
    }
  }
  ~FileLock() { ::close(fd_); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

template <typename Change>
auto lockedChange(const std::filesystem::path& file, Change change) {
  if (file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  FileLock lock(file);
  auto lines = Lines::load(file);
  auto result = change(lines);
  lines.save(file);
  return result;
}

}  // namespace

IniProfile::IniProfile(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<std::string> IniProfile::read(const std::string& section, const std::string& key) const {
  return Lines::load(file_).read(section, key);
}

bool IniProfile::keyExists(const std::string& section, const std::string& key) const {
  return read(section, key).has_value();
}

bool IniProfile::sectionExists(const std::string& section) const {
  return Lines::load(file_).findSection(section) != std::string::npos;
}

std::string IniProfile::readString(const std::string& section, const std::string& key,
                                   const std::string& fallback) const {
  return read(section, key).value_or(fallback);
}

long long IniProfile::readInteger(const std::string& section, const std::string& key, long long fallback) const {
  auto value = read(section, key);
  if (!value) return fallback;
  auto text = trim(*value);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long number = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return fallback;
  return number;
}

bool IniProfile::readBool(const std::string& section, const std::string& key, bool fallback) const {
  return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniProfile::writeString(const std::string& section, const std::string& key, const std::string& value) {
  lockedChange(file_, [&](Lines& lines) { return lines.set(section, key, value, false); });
}

void IniProfile::writeInteger(const std::string& section, const std::string& key, long long value) {
  writeString(section, key, std::to_string(value));
}

void IniProfile::writeBool(const std::string& section, const std::string& key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

int IniProfile::addMissing(const std::vector<IniEntry>& entries) {
  return lockedChange(file_, [&](Lines& lines) {
    int added = 0;
    for (const auto& e : entries) added += lines.set(e.section, e.key, e.value, true) ? 1 : 0;
    return added;
  });
}

std::vector<std::string> IniProfile::sections() const {
  std::vector<std::string> out;
  for (const auto& line : Lines::load(file_).lines)
    if (auto name = Lines::sectionName(line)) out.push_back(*name);
  return out;
}

std::vector<std::string> IniProfile::keys(const std::string& section) const {
  auto lines = Lines::load(file_);
  std::vector<std::string> out;
  auto header = lines.findSection(section);
  if (header == std::string::npos) return out;
  for (size_t i = header + 1, end = lines.sectionEnd(header); i < end; ++i) {
    auto t = trim(lines.lines[i]);
    auto eq = t.find('=');
    if (!t.empty() && t.front() != ';' && eq != std::string_view::npos) out.emplace_back(trim(t.substr(0, eq)));
  }
  return out;
}

}  // namespace vexo::os
