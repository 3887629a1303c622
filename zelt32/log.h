#pragma once
// The library's own log file: one line per event, "MM/DD/YY HH:MM:SS - "
// and the message, CR LF on disk, each line also echoed on the standard
// output. A line that cannot be written is lost; it is never an error.
// A line keeps at most kMaxLineLength characters of its message, and the
// file rolls over once it reaches its size limit: file.1 is the newest of
// the files kept, file.N the oldest.
#include <cstdarg>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace vexo::zelt {

// printf-style formatting into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

class Log {
 public:
  static constexpr std::size_t kMaxLineLength = 2000;

  // No limit: 0; `filesKept` rolled-over files stay beside the file.
  explicit Log(std::filesystem::path file, std::uintmax_t byteLimit = 0, int filesKept = 0);

  const std::filesystem::path& file() const { return file_; }

  void write(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void line(const std::string& message);

 private:
  void rollOver();

  std::filesystem::path file_;
  std::uintmax_t byteLimit_;
  int filesKept_;
  std::mutex mutex_;
};

}  // namespace vexo::zelt
