#pragma once
// A scratch program directory (VEXO_PROGRAM_DIR) for one test: made empty
// in the temporary folder, named by the environment while it lives, removed
// with its content afterwards.
#include <QString>
#include <filesystem>

namespace vexo::testing {

class ScratchProgramDir {
 public:
  ScratchProgramDir();
  ~ScratchProgramDir();
  ScratchProgramDir(const ScratchProgramDir&) = delete;
  ScratchProgramDir& operator=(const ScratchProgramDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  QString text() const { return QString::fromStdString(path_.string()); }
  QString read(const QString& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace vexo::testing
