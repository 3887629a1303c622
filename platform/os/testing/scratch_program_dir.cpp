/*
 * Gives each test an empty temporary program directory and points VEXO_PROGRAM_DIR at it until
 * destruction removes both.
 */
#include <QFile>
#include <atomic>
#include <cstdlib>
#include <unistd.h>

#include "platform/os/testing/scratch_program_dir.h"

namespace vexo::testing {

ScratchProgramDir::ScratchProgramDir() {
  // The process id and this counter keep names apart across processes and across instances in one
  // process.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("vexo-prog-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  ::setenv("VEXO_PROGRAM_DIR", path_.c_str(), 1);
}

ScratchProgramDir::~ScratchProgramDir() {
  ::unsetenv("VEXO_PROGRAM_DIR");
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

QString ScratchProgramDir::read(const QString& name) const {
  QFile file(text() + "/" + name);
  // A missing or unreadable file reads as an empty string.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace vexo::testing
