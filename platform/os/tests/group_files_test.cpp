#include "platform/os/group_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

mode_t modeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Whatever the maker's umask, the station's group reads and writes what the
// programs make, and what is made in a folder of the group stays the group's.
TEST(GroupFiles, FoldersAndFilesAreTheGroupsWhateverTheUmask) {
  std::string name = (std::filesystem::temp_directory_path() / "vexo-group-XXXXXX").string();
  ASSERT_NE(::mkdtemp(name.data()), nullptr);
  const std::filesystem::path scratch = name;
  const mode_t before = ::umask(077);
  const auto folder = scratch / "ECF" / "dentro";
  EXPECT_TRUE(vexo::os::makeGroupFolder(folder));
  EXPECT_TRUE(vexo::os::makeGroupFolder(folder)) << "one that is there is fine";
  const auto file = folder / "memoria-fiscal.json";
  std::ofstream(file) << "{}";
  vexo::os::shareWithGroup(file);
  ::umask(before);
  EXPECT_EQ(modeOf(scratch / "ECF"), 02770u);
  EXPECT_EQ(modeOf(folder), 02770u);
  EXPECT_EQ(modeOf(file), 0660u);
  std::ofstream(scratch / "arquivo") << "x";
  EXPECT_FALSE(vexo::os::makeGroupFolder(scratch / "arquivo")) << "a file in the folder's place";
  std::filesystem::remove_all(scratch);
}

}  // namespace
