#include "platform/os/ini_profile.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <fstream>
#include <sstream>
#include <thread>

namespace vexo::os {
namespace {

// The failure with its cause, as errno tells it at the throw.
[[noreturn]] void fail(const char* what, const std::filesystem::path& file, int cause = errno) {
  throw IniError(std::string(what) + " " + file.string() + (cause ? ": " + std::string(std::strerror(cause)) : ""));
}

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

  // A missing file is an empty one; one that is there but cannot be read
  // throws, so that nobody takes its defaults for its content (nor writes
  // them over it).
  static Lines load(const std::filesystem::path& file) {
    Lines result;
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) return result;
    std::ifstream in;
    if (status.type() == std::filesystem::file_type::regular) in.open(file, std::ios::binary);
    if (!in.is_open())
      fail("não foi possível ler", file,
           error                                                  ? error.value()
           : status.type() == std::filesystem::file_type::regular ? errno
                                                                  : EISDIR);
    std::string line;
    // A byte order mark, as some editors save UTF-8, is no part of the first line.
    if (in.peek() == 0xEF) {
      char mark[3] = {};
      if (!in.read(mark, 3) || std::string_view(mark, 3) != "\xEF\xBB\xBF") {
        in.clear();
        in.seekg(0);
      }
    }
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      result.lines.push_back(line);
    }
    if (in.bad()) fail("não foi possível ler", file);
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

  std::string text() const {
    std::string out;
    for (const auto& line : lines) out += line + '\n';
    return out;
  }

  // Replaces the file through a temporary one that carries the file's mode,
  // group and owner. Where that cannot be (a directory the writer may not
  // create files in, or a group the writer may not give), the file is
  // rewritten in place under the lock rather than taken from the others.
  void save(const std::filesystem::path& file, const FileAccess& access) const {
    struct stat old {};
    const bool exists = ::stat(file.c_str(), &old) == 0;
    auto temp = file;
    temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (!exists) fail("não foi possível gravar", temp);
      return rewriteInPlace(file);
    }
    const bool same = exists ? takeOver(fd, old) : (giveAccess(fd, access), true);
    if (!same || !writeAll(fd, text())) {
      ::close(fd);
      ::unlink(temp.c_str());
      if (same) fail("não foi possível gravar", temp);
      return rewriteInPlace(file);
    }
    if (::close(fd) != 0 || ::rename(temp.c_str(), file.c_str()) != 0) {
      ::unlink(temp.c_str());
      fail("não foi possível substituir", file);
    }
  }

  void rewriteInPlace(const std::filesystem::path& file) const {
    int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) fail("não foi possível gravar", file);
    const std::string content = text();
    bool ok = writeAll(fd, content) && ::ftruncate(fd, static_cast<off_t>(content.size())) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) fail("não foi possível gravar", file);
  }

  // Gives the new file the old one's mode, group and, where allowed, owner.
  // False when the group cannot be kept.
  static bool takeOver(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      struct stat now {};
      if (::fstat(fd, &now) != 0 || now.st_gid != old.st_gid) return false;
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
  }

  static bool writeAll(int fd, const std::string& content) {
    for (size_t done = 0; done < content.size();) {
      ssize_t n = ::write(fd, content.data() + done, content.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
};

// Exclusive lock on a companion file: the data file itself is replaced by
// rename, so it cannot carry the lock. flock locks belong to the open file
// description, so threads of one process exclude each other as well. The
// lock file is made with the data file's access (or the profile's for a new
// one); a lock file that the user may only read still locks.
class FileLock {
 public:
  FileLock(const std::filesystem::path& file, const FileAccess& access, std::chrono::milliseconds wait) {
    auto lockPath = file;
    lockPath += ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      struct stat data {};
      FileAccess own = access;
      if (::stat(file.c_str(), &data) == 0) {
        own.mode = data.st_mode & 0666;
        if (const group* g = ::getgrgid(data.st_gid)) own.group = g->gr_name;
      }
      giveAccess(fd_, own);
    } else if (errno == EEXIST) {
      fd_ = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
      if (fd_ < 0) fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd_ < 0) fail("não foi possível bloquear", file);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EINTR) continue;
      if (error == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      ::close(fd_);
      if (error == EWOULDBLOCK)
        throw IniLockTimeout("O arquivo " + file.string() + " está bloqueado por outro programa há mais de " +
                             std::to_string((wait.count() + 999) / 1000) + " segundos (" + lockPath.string() + ").");
      fail("não foi possível bloquear", file, error);
    }
  }
  ~FileLock() { ::close(fd_); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

template <typename Change>
auto lockedChange(const std::filesystem::path& file, const FileAccess& access, std::chrono::milliseconds wait,
                  Change change) {
  if (file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  FileLock lock(file, access, wait);
  auto lines = Lines::load(file);
  auto result = change(lines);
  lines.save(file, access);
  return result;
}

}  // namespace

// A new file's mode and group, whatever the umask.
void giveAccess(int fd, const FileAccess& access) {
  ::fchmod(fd, access.mode);
  if (access.group.empty()) return;
  if (const group* g = ::getgrnam(access.group.c_str())) {
    if (::fchown(fd, static_cast<uid_t>(-1), g->gr_gid) != 0) {
      // not a member of the group: the file stays with the creator's group
    }
  }
}

IniProfile::IniProfile(std::filesystem::path file, FileAccess access)
    : file_(std::move(file)), access_(std::move(access)) {}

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
  lockedChange(file_, access_, lockWait_, [&](Lines& lines) { return lines.set(section, key, value, false); });
}

void IniProfile::writeInteger(const std::string& section, const std::string& key, long long value) {
  writeString(section, key, std::to_string(value));
}

void IniProfile::writeBool(const std::string& section, const std::string& key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

int IniProfile::addMissing(const std::vector<IniEntry>& entries) {
  // Nothing missing, nothing written: a file its reader may not change (the
  // web monitor's service reads the station's) is left alone.
  const Lines now = Lines::load(file_);
  if (std::all_of(entries.begin(), entries.end(), [&](const IniEntry& e) { return now.read(e.section, e.key); }))
    return 0;
  return lockedChange(file_, access_, lockWait_, [&](Lines& lines) {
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
