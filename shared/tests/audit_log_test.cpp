#include "shared/log/audit_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ilha/island_profile.h"
#include "mirante/mirante_profile.h"
#include "monitoria/forecourt/monitor_profile.h"
#include "retaguarda/core/back_office_profile.h"
#include "shared/testing/recording_prompt.h"

using namespace vexo;
using vexo::testing::ManualClock;
using vexo::testing::RecordingPrompt;
using vexo::testing::ScratchProgramDir;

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
  void TearDown() override { setCurrentProgram(retaguarda::program()); }
};

TEST_F(AuditLogTest, NewMonthFileGetsTheHeaderThenLinesAppend) {
  setCurrentProgram(retaguarda::program());
  WriteErrorLog("Problemas ao tentar acessar a Base de Dados do Interbase", "Erro ao tentar acessar.");
  WriteLog("Att  :: Inserção de registro", true);
  EXPECT_EQ(dir.read("QuorvelLog112026.log").toStdString(),
            std::string(kHeader) +
                "30/11/2026 23:59:58 - Erro :: Problemas ao tentar acessar a Base de Dados do Interbase\n"
                "                  - Msg  :: Erro ao tentar acessar.\n"
                "30/11/2026 23:59:58 - Att  :: Inserção de registro\n");

  clock.moment = clock.moment.addSecs(3);  // a new month begins a new file
  WriteLog("Msg :: segundo mês", true);
  EXPECT_EQ(dir.read("QuorvelLog122026.log").toStdString(),
            std::string(kHeader) + "01/12/2026 00:00:01 - Msg :: segundo mês\n");
  EXPECT_TRUE(prompt.boxes.empty());
}

// The log stays open between lines: each line still goes to the end of the
// file its path names at that moment.
TEST_F(AuditLogTest, LinesFollowTheFileThePathNamesNow) {
  setCurrentProgram(retaguarda::program());
  const auto log = dir.path() / "QuorvelLog112026.log";
  WriteLog("primeira", true);
  std::ofstream(log, std::ios::app) << "linha de outra instância\n";
  WriteLog("segunda", true);
  std::filesystem::rename(log, dir.path() / "guardado.log");
  WriteLog("terceira", true);
  EXPECT_EQ(dir.read("guardado.log").toStdString(), std::string(kHeader) +
                                                        "30/11/2026 23:59:58 - primeira\nlinha de outra instância\n"
                                                        "30/11/2026 23:59:58 - segunda\n");
  EXPECT_EQ(dir.read("QuorvelLog112026.log").toStdString(), std::string(kHeader) + "30/11/2026 23:59:58 - terceira\n");

  std::filesystem::remove(log);
  WriteLog("quarta", false);
  EXPECT_EQ(dir.read("QuorvelLog112026.log").toStdString(), std::string(kHeader) + "                  - quarta\n");
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(AuditLogTest, EachProgramItsOwnStemAndTheMonitorNone) {
  setCurrentProgram(ilha::program());
  WriteLog("Cancela_Cupom_Bematech_Fi2 :: ok", false);
  EXPECT_TRUE(dir.read("VEXOPostoLog112026.log").endsWith(" \n                  - Cancela_Cupom_Bematech_Fi2 :: ok\n"));

  std::filesystem::remove(dir.path() / "VEXOPostoLog112026.log");
  setCurrentProgram(monitoria::program());
  WriteErrorLog("a", "b");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "VEXOPostoLog112026.log"));
  EXPECT_TRUE(auditLogPath(mirante::program()).isEmpty());
}

TEST_F(AuditLogTest, WriteFailureShowsABoxAndThrowsNothing) {
  setCurrentProgram(retaguarda::program());
  std::filesystem::create_directory(dir.path() / "QuorvelLog112026.log");
  EXPECT_NO_THROW(WriteLog("perdida", true));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text,
            "Erro ao tentar gravar registro de LOG no arquivo: \n" + auditLogPath(retaguarda::program()));
  EXPECT_EQ(prompt.busyDepth, 0);
}

}  // namespace
