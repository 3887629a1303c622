/*
 * Checks StationLock within one process. A second take fails and reads the holder's text, and
 * releasing the first lets another take it. Links, folders and paths through a missing or
 * non-folder component are refused with a Portuguese cause.
 */
#include "platform/os/station_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

using vexo::os::StationLock;
using vexo::os::StationLockError;

class StationLockTest : public ::testing::Test {
 protected:
  StationLockTest() {
    // Named by process id so that parallel test processes do not share a folder, and the
    // destructor removes it.
    dir_ = std::filesystem::temp_directory_path() / ("station-lock-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  ~StationLockTest() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(StationLockTest, OneHolderAtATimeAndTheOthersAreToldWho) {
  const auto file = dir_ / "Monitoria.lock";
  std::string holder;
  auto first = StationLock::take(file, "maria em posto-1", &holder);
  ASSERT_TRUE(first);
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  // This mode comes from take's default access of 0660.
  EXPECT_EQ(status.st_mode & 0777, 0660u) << "the group's, whatever the umask";

  // Each take opens the file anew, so it meets the lock as another process would.
  EXPECT_FALSE(StationLock::take(file, "joao em posto-2", &holder));
  // The holder's newline is gone, since readHolder strips control characters.
  EXPECT_EQ(holder, "maria em posto-1 (processo " + std::to_string(::getpid()) + ")");

  // Destroying the lock closes its descriptor, which releases the flock.
  first.reset();  // the program ended, however
  auto next = StationLock::take(file, "joao em posto-2", &holder);
  ASSERT_TRUE(next);
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  // The file was truncated before the new holder wrote, so its first line holds only the new text.
  EXPECT_EQ(text, "joao em posto-2 (processo " + std::to_string(::getpid()) + ")");
}

TEST_F(StationLockTest, ALinkOrAFolderInItsPlaceIsNoLock) {
  std::ofstream(dir_ / "elsewhere") << "x";
  std::filesystem::create_symlink(dir_ / "elsewhere", dir_ / "link.lock");
  std::filesystem::create_directory(dir_ / "folder.lock");
  std::string holder;
  EXPECT_THROW(StationLock::take(dir_ / "link.lock", "maria", &holder), StationLockError);
  EXPECT_THROW(StationLock::take(dir_ / "folder.lock", "maria", &holder), StationLockError);
  // The missing folder is not created, because O_CREAT makes only the file.
  EXPECT_THROW(StationLock::take(dir_ / "missing" / "x.lock", "maria", &holder), StationLockError);
  std::ifstream in(dir_ / "elsewhere");
  std::string text;
  std::getline(in, text);
  // O_NOFOLLOW stops the open at the link, so nothing is written to its target.
  EXPECT_EQ(text, "x") << "the link's target untouched";
}

// The refusal says in the station users' words why the file is of no use.
TEST_F(StationLockTest, WhyTheFileIsOfNoUseIsToldInPortuguese) {
  std::ofstream(dir_ / "plain") << "x";
  std::filesystem::create_symlink(dir_ / "plain", dir_ / "link.lock");
  std::filesystem::create_directory(dir_ / "folder.lock");
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {dir_ / "link.lock", "é um link"},
      {dir_ / "folder.lock", "é uma pasta"},
      {dir_ / "missing" / "x.lock", "a pasta não existe"},
      {dir_ / "plain" / "x.lock", "o caminho passa por um arquivo que não é pasta"},
  };
  for (const auto& [file, cause] : cases) {
    std::string holder;
    try {
      StationLock::take(file, "maria", &holder);
      ADD_FAILURE() << file << " taken";
    } catch (const StationLockError& error) {
      // The message is the action, the path, a colon and the cause taken from errno.
      EXPECT_EQ(std::string(error.what()), "Não foi possível abrir o arquivo de trava " + file.string() + ": " + cause);
    }
  }
}

}  // namespace
