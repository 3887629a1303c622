/*
 * Holds a station-wide lock by flock on a regular file and tells a process that loses who holds
 * it. take opens or creates the file without following links, refuses anything but a regular file,
 * and tries a non-blocking flock; on success it overwrites the file with the holder's text. The
 * lock lasts until the destructor closes the descriptor.
 */
#include "platform/os/station_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vexo::os {
namespace {

// What the holder wrote, bounded and printable: the file is the group's.
std::string readHolder(int fd) {
  char text[256];
  ssize_t n = ::pread(fd, text, sizeof text, 0);
  // A failed or empty read (n <= 0) gives an empty string, not a negative length, and at most 256
  // bytes are kept.
  std::string holder(text, n > 0 ? std::size_t(n) : 0);
  // Control characters and DEL are dropped, newline included, so "maria em posto-1 (processo
  // 4242)\n" reads back without its line end.
  holder.erase(std::remove_if(holder.begin(), holder.end(),
                              [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }),
               holder.end());
  return holder;
}

// The cause in the words of the station's users.
std::string cause(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "sem permissão";
    case ENOENT:
      return "a pasta não existe";
    case ELOOP:
      return "é um link";
    case EISDIR:
      return "é uma pasta";
    case ENOTDIR:
      return "o caminho passa por um arquivo que não é pasta";
    case EROFS:
      return "disco somente para leitura";
    case ENOSPC:
      return "disco cheio";
    case EMFILE:
    case ENFILE:
      return "arquivos abertos demais";
    case ENOLCK:
      return "o disco da estação não aceita travas";
    default:  // the system's own text is in English: its number says enough
      return "erro " + std::to_string(error) + " do sistema";
  }
}

[[noreturn]] void fail(const std::filesystem::path& file, const char* what) {
  // errno is read here, so a caller must keep the failing call's errno until this point.
  throw StationLockError(std::string(what) + " " + file.string() + ": " + cause(errno));
}

}  // namespace

std::string StationLock::thisProcess() {
  std::string user;
  if (const passwd* entry = ::getpwuid(::getuid())) user = entry->pw_name;
  if (user.empty()) user = "uid " + std::to_string(::getuid());
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return user + " em " + host;
}

std::unique_ptr<StationLock> StationLock::take(const std::filesystem::path& file, const std::string& who,
                                               std::string* holder, const FileAccess& access) {
  const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
  // O_EXCL marks the creator, and only the creator hands the new file to giveAccess.
  int fd = ::open(file.c_str(), flags | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) {
    giveAccess(fd, access);
  } else if (errno == EEXIST) {
    fd = ::open(file.c_str(), flags);
    // One the group may only read still takes a lock (flock needs no write).
    if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  }
  // O_NOFOLLOW turns a link into ELOOP and O_RDWR turns a folder into EISDIR, and cause words each
  // of these.
  if (fd < 0) fail(file, "Não foi possível abrir o arquivo de trava");
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    throw StationLockError("O arquivo de trava " + file.string() + " não é um arquivo comum.");
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Kept because readHolder and close may change errno before the test below and the restore for
    // fail.
    const int error = errno;
    if (holder) *holder = readHolder(fd);
    ::close(fd);
    if (error == EWOULDBLOCK) return nullptr;
    errno = error;
    fail(file, "Não foi possível travar o arquivo");
  }
  const std::string text = who + " (processo " + std::to_string(::getpid()) + ")\n";
  // Truncating first stops a shorter text from keeping the previous holder's tail.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] auto written = ::pwrite(fd, text.data(), text.size(), 0);
  }
  return std::unique_ptr<StationLock>(new StationLock(fd));
}

StationLock::~StationLock() { ::close(fd_); }

}  // namespace vexo::os
