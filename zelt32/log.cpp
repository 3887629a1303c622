/*
 * Formats printf-style messages into strings and appends each one to a log file behind a
 * local-time stamp, also echoing it to standard output. Log::write formats the text and hands it
 * to Log::line, which first cuts an overlong message. Then, under the mutex, it rolls the file
 * over if the file has reached its byte limit, opens the file for appending, writes one CR LF line
 * and closes it again. A failure to open, rename or remove a file is ignored, so logging never
 * fails its caller.
 */
#include "zelt32/log.h"

#include <cstdio>
#include <ctime>

namespace vexo::zelt {
namespace {

// vsnprintf consumes a va_list, so the measuring pass runs on a copy and the writing pass on the
// original. The buffer has one extra byte for the terminating NUL, which the resize then drops. A
// size of 0, or a negative one from a format error, gives an empty string.
std::string vformat(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int size = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, args);
  out.resize(static_cast<std::size_t>(size));
  return out;
}

std::string stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The stamp "MM/DD/YY HH:MM:SS - " is 20 characters, which fits the 32-byte buffer.
  std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S - ", &local);
  return text;
}

}  // namespace

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  auto out = vformat(fmt, args);
  va_end(args);
  return out;
}

Log::Log(std::filesystem::path file, std::uintmax_t byteLimit, int filesKept)
    : file_(std::move(file)), byteLimit_(byteLimit), filesKept_(filesKept) {}

void Log::write(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  auto message = vformat(fmt, args);
  va_end(args);
  line(message);
}

void Log::line(const std::string& whole) {
  // A 2500-character message keeps its first 2000 characters plus the "...(cortado)" marker, so
  // the stored line can be longer than kMaxLineLength.
  const std::string message = whole.size() <= kMaxLineLength ? whole : whole.substr(0, kMaxLineLength) + "...(cortado)";
  std::lock_guard lock(mutex_);
  // The roll-over happens before the open, so the line lands in a fresh file once the limit is
  // reached.
  rollOver();
  std::FILE* out = std::fopen(file_.c_str(), "ab");
  if (!out && file_.has_parent_path()) {  // our stand-in for c:\ may not exist yet
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    out = std::fopen(file_.c_str(), "ab");
  }
  if (out) {
    std::fputs((stamp() + message + "\r\n").c_str(), out);
    std::fclose(out);
  }
  // The echo is the possibly cut message without its stamp, and it is printed even when the file
  // could not be written.
  std::printf("%s\n", message.c_str());
  std::fflush(stdout);
}

// Once the file has reached its limit it becomes file.1, file.1 becomes
// file.2 and so on; the oldest beyond the files kept goes.
void Log::rollOver() {
  std::error_code error;
  // A missing file makes file_size report an error, and nothing rolls. With filesKept_ 3, .3 is
  // removed, .2 becomes .3, .1 becomes .2 and the file becomes .1.
  if (byteLimit_ == 0 || file_.empty()) return;
  const auto size = std::filesystem::file_size(file_, error);
  if (error || size < byteLimit_) return;
  auto numbered = [this](int n) { return std::filesystem::path(file_.string() + "." + std::to_string(n)); };
  if (filesKept_ <= 0) {
    std::filesystem::remove(file_, error);
    return;
  }
  std::filesystem::remove(numbered(filesKept_), error);
  for (int n = filesKept_ - 1; n >= 1; --n) std::filesystem::rename(numbered(n), numbered(n + 1), error);
  std::filesystem::rename(file_, numbered(1), error);
}

}  // namespace vexo::zelt
