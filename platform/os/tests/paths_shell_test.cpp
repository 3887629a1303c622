/*
 * Checks the environment overrides for program, Windows and C: paths, and the shellOpenFile and
 * shellOpenUrl result codes, using a small script as the opener.
 */
#include "platform/os/paths.h"
#include "platform/os/shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace {

TEST(Paths, OverridesAndWindowsPaths) {
  ::setenv("VEXO_PROGRAM_DIR", "/tmp/prog", 1);
  ::setenv("VEXO_WINDOWS_DIR", "/tmp/win", 1);
  ::setenv("VEXO_C_ROOT", "/tmp/croot", 1);
  EXPECT_EQ(vexo::os::programDirectory(), "/tmp/prog");
  EXPECT_EQ(vexo::os::windowsDirectory(), "/tmp/win");
  // A drive path, with either case of drive letter, goes under VEXO_C_ROOT with backslashes turned
  // into slashes, and a Unix path stays as it is.
  EXPECT_EQ(vexo::os::fromWindowsPath("c:\\zelt32dll.txt"), "/tmp/croot/zelt32dll.txt");
  EXPECT_EQ(vexo::os::fromWindowsPath("C:\\VexoPosto\\Banco\\VexoPosto.IB"), "/tmp/croot/VexoPosto/Banco/VexoPosto.IB");
  EXPECT_EQ(vexo::os::fromWindowsPath("/var/x.ib"), "/var/x.ib");
  ::unsetenv("VEXO_PROGRAM_DIR");
  EXPECT_EQ(vexo::os::programDirectory().filename(), "tests") << "tests run from the build's tests folder";
}

TEST(Shell, ResultCodes) {
  auto dir = std::filesystem::temp_directory_path() / ("shell-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto doc = dir / "doc file.txt";
  std::ofstream(doc) << "x";
  auto opener = dir / "opener";
  auto seen = dir / "seen";
  // The script writes its first argument, quoted, to `seen`, and the space in "doc file.txt" shows
  // whether the path arrived whole.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << seen.string() << "'\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

  // Checked before any opener is named: a missing file gives 2.
  EXPECT_EQ(vexo::os::shellOpenFile((dir / "missing.txt").string()), vexo::os::kShellFileNotFound);
  ::setenv("VEXO_SHELL_OPEN", opener.c_str(), 1);
  EXPECT_EQ(vexo::os::shellOpenFile(doc.string()), vexo::os::kShellOpened);
  std::ifstream in(seen);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, doc.string()) << "the path reaches the opener as one argument";
  ::setenv("VEXO_SHELL_OPEN", "/nonexistent/opener", 1);
  // An opener that does not exist counts as no association, 31.
  EXPECT_EQ(vexo::os::shellOpenUrl("mailto:x@y"), vexo::os::kShellNoAssociation);
  ::unsetenv("VEXO_SHELL_OPEN");
  std::filesystem::remove_all(dir);
}

}  // namespace
