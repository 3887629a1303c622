#include "shared/log/audit_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <QDir>
#include <QFileInfo>

#include "shared/testing/recording_prompt.h"
#include "shared/testing/test_program.h"

using namespace vexo;
using vexo::testing::ManualClock;
using vexo::testing::RecordingPrompt;
using vexo::testing::ScratchProgramDir;
using vexo::testing::testProgram;

namespace {

const char* kHeader =
    ".LOG\n"
    "Quorvel Software\n"
    "TeleFax: (11) 3000-0000\n"
    "E-Mail : contato@quorvel.com.br\n"
    "Site   : www.quorvel.com.br\n"
    "Arquivo de LOG - Auditoria\n"
    " \n";

class AuditLogTest : public ::testing::Test {
 protected:
  ScratchProgramDir dir;
  RecordingPrompt prompt;
  ManualClock clock{QDateTime(QDate(2026, 11, 30), QTime(23, 59, 58))};
  void SetUp() override { setCurrentProgram(testProgram()); }
  void TearDown() override { setCurrentProgram(testProgram()); }
};

TEST_F(AuditLogTest, NewMonthFileGetsTheHeaderThenLinesAppend) {
  WriteErrorLog("Problemas ao tentar acessar a Base de Dados do Interbase", "Erro ao tentar acessar.");
  WriteLog("Att  :: Inserção de registro", true);
  EXPECT_EQ(dir.read("TesteLog112026.log").toStdString(),
            std::string(kHeader) +
                "30/11/2026 23:59:58 - Erro :: Problemas ao tentar acessar a Base de Dados do Interbase\n"
                "                  - Msg  :: Erro ao tentar acessar.\n"
                "30/11/2026 23:59:58 - Att  :: Inserção de registro\n");

  clock.moment = clock.moment.addSecs(3);  // a new month begins a new file
  WriteLog("Msg :: segundo mês", true);
  EXPECT_EQ(dir.read("TesteLog122026.log").toStdString(),
            std::string(kHeader) + "01/12/2026 00:00:01 - Msg :: segundo mês\n");
  EXPECT_TRUE(prompt.boxes.empty());
}

// The log stays open between lines: each line still goes to the end of the
// file its path names at that moment.
TEST_F(AuditLogTest, LinesFollowTheFileThePathNamesNow) {
  const auto log = dir.path() / "TesteLog112026.log";
  WriteLog("primeira", true);
  std::ofstream(log, std::ios::app) << "linha de outra instância\n";
  WriteLog("segunda", true);
  std::filesystem::rename(log, dir.path() / "guardado.log");
  WriteLog("terceira", true);
  EXPECT_EQ(dir.read("guardado.log").toStdString(), std::string(kHeader) +
                                                        "30/11/2026 23:59:58 - primeira\nlinha de outra instância\n"
                                                        "30/11/2026 23:59:58 - segunda\n");
  EXPECT_EQ(dir.read("TesteLog112026.log").toStdString(), std::string(kHeader) + "30/11/2026 23:59:58 - terceira\n");

  std::filesystem::remove(log);
  WriteLog("quarta", false);
  EXPECT_EQ(dir.read("TesteLog112026.log").toStdString(), std::string(kHeader) + "                  - quarta\n");
  EXPECT_TRUE(prompt.boxes.empty());
}

// The profile names the file and the continuation's indent; one that keeps
// no log writes nothing, and one without a stem has no file at all. (Each
// program's own log is checked above the programs, in e2e/.)
TEST_F(AuditLogTest, EachProgramItsOwnStemAndTheMonitorNone) {
  struct Case {
    QString stem;
    int indent;
    bool enabled;
    QString file;  // the month's file; empty: none
    QString ends;  // how it ends after the line; empty: nothing written
  } cases[] = {
      {"CaixaLog", 18, true, "CaixaLog112026.log", " \n                  - Cancela_Cupom_Bematech_Fi2 :: ok\n"},
      {"PistaLog", 20, true, "PistaLog112026.log", " \n                    - Cancela_Cupom_Bematech_Fi2 :: ok\n"},
      {"PistaLog", 20, false, "PistaLog112026.log", ""},
      {"", 0, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    ProgramProfile program = testProgram();
    program.logStem = c.stem;
    program.logIndent = c.indent;
    program.logEnabled = c.enabled;
    setCurrentProgram(program);
    EXPECT_EQ(QFileInfo(auditLogPath(program)).fileName(), c.file);
    WriteLog("Cancela_Cupom_Bematech_Fi2 :: ok", false);
    WriteErrorLog("a", "b");
    const QStringList logs = QDir(dir.text()).entryList({"*.log"}, QDir::Files);
    EXPECT_EQ(logs, c.ends.isEmpty() ? QStringList{} : QStringList{c.file});
    if (!c.ends.isEmpty()) {
      EXPECT_TRUE(dir.read(c.file).contains(c.ends)) << dir.read(c.file).toStdString();
    }
    for (const QString& log : logs) QFile::remove(dir.text() + "/" + log);
  }
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(AuditLogTest, WriteFailureShowsABoxAndThrowsNothing) {
  std::filesystem::create_directory(dir.path() / "TesteLog112026.log");
  EXPECT_NO_THROW(WriteLog("perdida", true));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text, "Erro ao tentar gravar registro de LOG no arquivo: \n" + auditLogPath(testProgram()) +
                                      "\n" + QString::fromLocal8Bit(std::strerror(EISDIR)));
  EXPECT_EQ(prompt.busyDepth, 0);
}

}  // namespace

// Every user of the station writes its lines into the month's file, whatever
// the umask of the one who made it.
TEST_F(AuditLogTest, ANewFileIsTheGroupsToWrite) {
  const mode_t before = ::umask(077);
  WriteLog("Msg :: primeira", true);
  ::umask(before);
  const auto permissions = std::filesystem::status(dir.path() / "TesteLog112026.log").permissions();
  using std::filesystem::perms;
  EXPECT_EQ(permissions & (perms::group_read | perms::group_write), perms::group_read | perms::group_write);
  EXPECT_EQ(permissions & perms::others_all, perms::none);
}
