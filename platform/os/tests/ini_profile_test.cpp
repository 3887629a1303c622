#include "platform/os/ini_profile.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include <fstream>
#include <sstream>
#include <thread>

using vexo::os::IniEntry;
using vexo::os::IniProfile;

namespace {

class IniProfileTest : public ::testing::Test {
 protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("ini-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::path file = dir / "VexoPostoConfig.ini";

  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void writeText(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  std::string text() const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(IniProfileTest, ReadsLikeTheProfileFunctions) {
  writeText(
      "[ECF]\r\nCodPDV= 7 \r\nGavetaInstalada=3\r\nMsgP=\r\nNome=abc\r\nQuoted=\"x y\"\r\n"
      "[ECF]\r\nCodPDV=99\r\n[NSerie]\r\nEnableNSerie=0\r\n");
  IniProfile ini(file);
  struct Case {
    std::string section, key;
    std::optional<std::string> value;
  } cases[] = {
      {"ECF", "CodPDV", "7"}, {"ecf", "codpdv", "7"},          {"ECF", "CODPDV", "7"},   {"ECF", "MsgP", ""},
      {"ECF", "Missing", {}}, {"Nserie", "EnableNSerie", "0"}, {"ECF", "Quoted", "x y"}, {"None", "CodPDV", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.read(c.section, c.key), c.value) << c.section << "." << c.key;

  EXPECT_EQ(ini.readInteger("ECF", "CodPDV", -1), 7);
  EXPECT_EQ(ini.readInteger("ECF", "Nome", -1), -1) << "a text that is not a number reads as the default";
  EXPECT_EQ(ini.readInteger("ECF", "MsgP", 5), 5);
  EXPECT_TRUE(ini.readBool("ECF", "GavetaInstalada", false)) << "\"3\" is true";
  EXPECT_FALSE(ini.readBool("NSERIE", "enablenserie", true));
  EXPECT_TRUE(ini.readBool("ECF", "Missing", true));
}

TEST_F(IniProfileTest, AddMissingKeepsExistingValuesAndOrder) {
  writeText("; station settings\n[IBDB]\nUserName=MARIA\nPassword=\n\n[Other]\nx=1\n");
  IniProfile ini(file);
  int added = ini.addMissing({{"IBDB", "username", "SYSDBA"},
                              {"IBDB", "Password", "secret"},
                              {"IBDB", "SQLRole", ""},
                              {"LOG", "EnableLog", "1"},
                              {"Other", "X", "2"}});
  EXPECT_EQ(added, 2);
  EXPECT_EQ(text(),
            "; station settings\n[IBDB]\nUserName=MARIA\nPassword=\nSQLRole=\n\n[Other]\nx=1\n\n"
            "[LOG]\nEnableLog=1\n");
}

// A reader that may not change the file (the web monitor's service, whose
// station directory is read-only) completes it only when a key is missing:
// otherwise nothing is written, not even the lock beside it.
TEST_F(IniProfileTest, AddMissingWithNothingMissingTouchesNothing) {
  writeText("[IBDB]\nUserName=MARIA\n");
  const auto written = std::filesystem::last_write_time(file);
  IniProfile ini(file);
  EXPECT_EQ(ini.addMissing({{"ibdb", "USERNAME", "SYSDBA"}}), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "VexoPostoConfig.ini.lock"));
  EXPECT_EQ(std::filesystem::last_write_time(file), written);
  EXPECT_EQ(text(), "[IBDB]\nUserName=MARIA\n");
}

TEST_F(IniProfileTest, WriteReplacesInPlaceOrAppendsToSection) {
  IniProfile ini(file);
  ini.writeString("A", "k1", "v1");
  ini.writeString("B", "k2", "v2");
  ini.writeString("a", "K1", "changed");
  ini.writeInteger("A", "n", 42);
  ini.writeBool("B", "flag", true);
  EXPECT_EQ(text(), "[A]\nk1=changed\nn=42\n\n[B]\nk2=v2\nflag=1\n");
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ini.keys("b"), (std::vector<std::string>{"k2", "flag"}));
}

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process; as root, the child drops to nobody first,
// for whom permissions hold. The child's exit status (or 99 when it could not
// drop).
template <class Body>
int inChildWithoutRoot(Body body) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST_F(IniProfileTest, UnwritableFileThrowsAndKeepsItsContent) {
  writeText("[A]\nk=1\n");
  ::chmod(file.c_str(), 0444);
  ::chmod(dir.c_str(), 0555);  // nor a temporary file beside it
  const int result = inChildWithoutRoot([this] {
    IniProfile ini(file);
    if (ini.read("A", "k") != "1") return 4;
    try {
      ini.writeString("A", "k", "2");
      return 1;
    } catch (const vexo::os::IniError&) {
      return 0;
    }
  });
  ::chmod(dir.c_str(), 0755);
  ASSERT_NE(result, 4) << "the writer cannot even read " << file;
  EXPECT_EQ(result, 0) << "the write must throw";
  EXPECT_EQ(text(), "[A]\nk=1\n");
}

// A file that is there but cannot be read is no empty file: reads throw,
// and a change writes nothing over it.
TEST_F(IniProfileTest, UnreadableFileThrowsAndIsNotOverwritten) {
  std::filesystem::create_directory(file);  // cannot be read as a file, even by root
  IniProfile ini(file);
  EXPECT_THROW(ini.read("A", "k"), vexo::os::IniError);
  EXPECT_THROW(ini.readString("A", "k", "x"), vexo::os::IniError);
  EXPECT_THROW(ini.addMissing({{"A", "k", "1"}}), vexo::os::IniError);
  EXPECT_TRUE(std::filesystem::is_directory(file));
  std::filesystem::remove(file);

  writeText("[A]\nk=1\n");
  // Writable but not readable by the child, in a folder where it may lock.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
  }
  ::chmod(file.c_str(), 0200);
  ::chmod(dir.c_str(), 0777);
  const int result = inChildWithoutRoot([this] {
    IniProfile ini(file);
    try {
      ini.read("A", "k");
      return 1;
    } catch (const vexo::os::IniError&) {
    }
    try {
      ini.writeString("A", "other", "2");
      return 2;
    } catch (const vexo::os::IniError&) {
      return 0;
    }
  });
  ::chmod(file.c_str(), 0644);
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(text(), "[A]\nk=1\n") << "nothing written over the unread keys";
}

TEST_F(IniProfileTest, AByteOrderMarkIsReadAsNothing) {
  writeText("\xEF\xBB\xBF[IBDB]\r\nUserName=MARIA\r\n");
  IniProfile ini(file);
  EXPECT_EQ(ini.read("IBDB", "UserName"), "MARIA");
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"IBDB"}));
  EXPECT_EQ(ini.addMissing({{"IBDB", "UserName", "SYSDBA"}, {"IBDB", "SQLRole", ""}}), 1);
  EXPECT_EQ(text(), "[IBDB]\nUserName=MARIA\nSQLRole=\n") << "one [IBDB], no second one after the mark";
  writeText("\xEF\xBB[A]\nk=1\n");  // not a whole mark: the line is kept as it is
  EXPECT_FALSE(ini.sectionExists("A"));
}

mode_t modeOf(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Under any umask a new file and its lock get the profile's mode, and a
// rewritten file keeps the mode it has.
TEST_F(IniProfileTest, NewFilesGetTheirModeAndRewrittenFilesKeepIt) {
  const mode_t oldMask = ::umask(0);
  IniProfile ini(file, {0660, ""});
  ini.writeString("A", "k", "1");
  EXPECT_EQ(modeOf(file), 0660u);
  EXPECT_EQ(modeOf(file.string() + ".lock"), 0660u);
  ::chmod(file.c_str(), 0640);
  ini.writeString("A", "k", "2");
  EXPECT_EQ(modeOf(file), 0640u) << "a rewrite keeps the file's own mode";
  ::umask(0077);
  ini.writeString("A", "k", "3");
  EXPECT_EQ(modeOf(file), 0640u);
  ::umask(oldMask);
  IniProfile plain(dir / "other.ini");
  plain.writeString("A", "k", "1");
  EXPECT_EQ(modeOf(dir / "other.ini"), 0644u);
}

// Root rewrites a file that belongs to others: it stays theirs. A writer
// that may not give the file's group rewrites it in place, so the group
// keeps its access.
TEST_F(IniProfileTest, ARewriteKeepsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to others";
  constexpr gid_t kOtherGroup = 4242;
  writeText("[A]\nk=1\n");
  ASSERT_EQ(::chown(file.c_str(), kNobody, kOtherGroup), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  IniProfile(file).writeString("A", "k", "2");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kOtherGroup);

  ASSERT_EQ(::chown(file.c_str(), 0, kOtherGroup), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // a user outside the file's group
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
    if (::access(file.c_str(), W_OK) != 0) ::_exit(4);
    try {
      IniProfile(file).writeString("A", "k", "3");
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "another user cannot reach " << dir;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, kOtherGroup);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  EXPECT_EQ(IniProfile(file).read("A", "k"), "3");
}

// A program that holds the lock (stopped, say) holds up a change for the
// profile's wait only, then the change fails with a clear error; reading
// goes on meanwhile.
TEST_F(IniProfileTest, TheLockWaitIsBounded) {
  IniProfile ini(file);
  ini.writeString("A", "k", "1");
  int holder = ::open((file.string() + ".lock").c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  ini.setLockWait(std::chrono::milliseconds(200));
  try {
    ini.writeString("A", "k", "2");
    ADD_FAILURE() << "the change went through a held lock";
  } catch (const vexo::os::IniLockTimeout& e) {
    EXPECT_NE(std::string(e.what()).find("está bloqueado por outro programa"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(ini.read("A", "k"), "1");
  ::close(holder);
  ini.writeString("A", "k", "2");
  EXPECT_EQ(ini.read("A", "k"), "2");
}

// Two processes complete one file at the same moment, each with keys of its
// own and keys in common: no key may be lost and the first writer of a common
// key fixes its value.
TEST_F(IniProfileTest, ConcurrentCompletionLosesNoKey) {
  constexpr int kKeys = 60;
  auto complete = [&](const std::string& who) {
    IniProfile ini(file);
    for (int i = 0; i < kKeys; ++i) {
      ini.addMissing({{"Common", "key" + std::to_string(i), who}, {who, "key" + std::to_string(i), who}});
    }
  };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    complete("child");
    ::_exit(0);
  }
  std::thread sibling([&] { complete("thread"); });
  complete("parent");
  sibling.join();
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));

  IniProfile ini(file);
  for (const std::string section : {"child", "thread", "parent", "Common"})
    EXPECT_EQ(ini.keys(section).size(), static_cast<size_t>(kKeys)) << section;
  for (const auto& left : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(left.path().string().find(".tmp"), std::string::npos) << "temporary left: " << left.path();
}

}  // namespace
