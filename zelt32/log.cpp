#include "zelt32/log.h"

#include <cstdio>
#include <ctime>

namespace vexo::zelt {
namespace {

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

Log::Log(std::filesystem::path file) : file_(std::move(file)) {}

void Log::write(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  auto message = vformat(fmt, args);
  va_end(args);
  line(message);
}

void Log::line(const std::string& message) {
  std::lock_guard lock(mutex_);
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
  std::printf("%s\n", message.c_str());
  std::fflush(stdout);
}

}  // namespace vexo::zelt
