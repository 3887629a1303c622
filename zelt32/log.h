#pragma once
// The library's own log file: one line per event, "MM/DD/YY HH:MM:SS - "
// and the message, CR LF on disk, each line also echoed on the standard
// output. A line that cannot be written is lost; it is never an error.
#include <cstdarg>
#include <filesystem>
#include <mutex>
#include <string>

namespace vexo::zelt {

// printf-style formatting into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

class Log {
 public:
  explicit Log(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }

  void write(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void line(const std::string& message);

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
};

}  // namespace vexo::zelt
