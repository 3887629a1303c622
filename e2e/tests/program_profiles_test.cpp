// Each program's own texts and keys, as its profile hands them to the shared
// code: the files it writes and reads, its audit log, its start-up's and its
// second copy's texts, its help file. The shared code's tests run as a
// profile of their own; here each program is run as itself.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ilha/island_profile.h"
#include "mirante/mirante_profile.h"
#include "monitoria/forecourt/monitor_profile.h"
#include "platform/os/ini_profile.h"
#include "retaguarda/core/back_office_profile.h"
#include "shared/app/second_copy.h"
#include "shared/config/config_file.h"
#include "shared/log/audit_log.h"
#include "shared/testing/recording_prompt.h"
#include "shared/testing/test_program.h"
#include "shared/util/files.h"

using namespace vexo;

namespace {

const ProgramProfile& backOffice = retaguarda::program();
const ProgramProfile& island = ilha::program();
const ProgramProfile& monitor = monitoria::program();
const ProgramProfile& web = mirante::program();

class ProgramProfiles : public ::testing::Test {
 protected:
  vexo::testing::ScratchProgramDir dir;
  vexo::testing::RecordingPrompt prompt;
  vexo::testing::ManualClock clock{QDateTime(QDate(2026, 3, 7), QTime(9, 5, 1))};

  void TearDown() override { setCurrentProgram(vexo::testing::testProgram()); }
  QString iniPath() const { return dir.text() + "/VexoPostoConfig.ini"; }
  // The month's audit logs in the program directory, removed once listed.
  QStringList takeLogs() const {
    const QStringList logs = QDir(dir.text()).entryList({"*.log"}, QDir::Files);
    for (const QString& log : logs) QFile::remove(dir.text() + "/" + log);
    return logs;
  }
};

// The key sets' own keys and sections are checked with the shared code.
TEST_F(ProgramProfiles, EachProgramWritesItsKeySet) {
  const QString withSite = "Vexo-Posto - www.quorvel.com.br";
  struct Case {
    const ProgramProfile& program;
    ConfigKeySet keySet;
    size_t keys;
    QString promotion;  // [ECF] MsgP
  } cases[] = {
      {backOffice, ConfigKeySet::BackOffice, 108, withSite},
      {island, ConfigKeySet::Island, 54, withSite},
      {monitor, ConfigKeySet::Forecourt, 49, "Vexo-Posto - Fone (11) 3000-0000"},
      {web, ConfigKeySet::Web, 9, "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.title.toStdString());
    QFile::remove(iniPath());
    EXPECT_EQ(CreateIniFile(c.program), iniPath());
    EXPECT_EQ(c.program.configKeys, c.keySet);
    const os::IniProfile ini(iniPath().toStdString());
    size_t keys = 0;
    for (const auto& section : ini.sections()) keys += ini.keys(section).size();
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(QString::fromStdString(ini.readString("ECF", "MsgP", "<missing>")), c.promotion);
  }
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(ProgramProfiles, EachProgramReadsItsDatabaseDefaults) {
  struct Case {
    const ProgramProfile& program;
    QString serverName;
    QString path;  // the end of the database path read where [IBDB] names none
  } cases[] = {
      {backOffice, "Erro Lendo ServerName", dir.text() + "/Banco/VexoPosto.IB"},
      {island, "Erro Lendo ServerName", dir.text() + "/Banco/VexoPosto.IB"},
      {monitor, "Erro Lendo ServerName", dir.text() + "/BancoIB/VexoPosto.IB"},
      {web, "", "/VexoPosto/Banco/VexoPosto.IB"},  // from the station's Windows path
  };
  const Config empty(iniPath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.title.toStdString());
    const ConnectionSettings read = readConnectionSettings(empty, c.program);
    EXPECT_EQ(read.serverName, c.serverName);
    EXPECT_FALSE(read.remote);
    EXPECT_TRUE(read.databaseName().endsWith(c.path)) << read.databaseName().toStdString();
  }
}

TEST_F(ProgramProfiles, EachProgramLogsToItsOwnFileAndTheMonitorNone) {
  struct Case {
    const ProgramProfile& program;
    QString named;    // the file its log path names; empty: none
    QString written;  // the file the line goes to; empty: nothing written
  } cases[] = {
      {backOffice, "QuorvelLog032026.log", "QuorvelLog032026.log"},
      {island, "VEXOPostoLog032026.log", "VEXOPostoLog032026.log"},
      {monitor, "VEXOPostoLog032026.log", ""},  // switched off in this build
      {web, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.title.toStdString());
    setCurrentProgram(c.program);
    EXPECT_EQ(QFileInfo(auditLogPath(c.program)).fileName(), c.named);
    WriteLog("Cancela_Cupom_Bematech_Fi2 :: ok", false);
    WriteErrorLog("a", "b");
    if (!c.written.isEmpty()) {
      EXPECT_TRUE(dir.read(c.written).contains(" \n                  - Cancela_Cupom_Bematech_Fi2 :: ok\n"));
    }
    EXPECT_EQ(takeLogs(), c.written.isEmpty() ? QStringList{} : QStringList{c.written});
  }
  EXPECT_TRUE(prompt.boxes.empty());
}

// The island spells the product without its hyphen; the monitor's log is off.
TEST_F(ProgramProfiles, EachDesktopProgramStartsWithItsOwnTexts) {
  struct Case {
    const ProgramProfile& program;
    QString instance, title, firstStep;
    QString box, logged;  // of a second copy refused; logged empty: no log
  } cases[] = {
      {backOffice, "Retaguarda", "Vexo-Posto :: Retaguarda", "Carregando programa Frente de Loja...",
       "Quorvel Software\nO Aplicativo Vexo-Posto já está sendo executado.\nVerifique!",
       "07/03/2026 09:05:01 - Erro :: Tentativa de Abertura de mais de uma Instância \"Vexo-Posto\".\n"
       "                  - Msg  :: O Aplicativo Vexo-Posto já está sendo executado.\n"},
      {island, "Ilha", "Vexo-Posto :: Ilha", "Carregando Aplicativo...",
       "Quorvel Software\nO Aplicativo VexoPosto já está sendo executado.\nVerifique!",
       "07/03/2026 09:05:01 - Erro :: Tentativa de Abertura de mais de uma Instância \"VexoPosto\".\n"
       "                  - Msg  :: O Aplicativo \"VexoPosto\" já está sendo executado.\n"},
      {monitor, "Monitoria", "Vexo-Posto :: Monitoria", "Carregando programa Frente de Loja...",
       "Quorvel Software\nO Aplicativo Vexo-Posto já está sendo executado.\nVerifique!", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    EXPECT_EQ(app::mutexName(c.program), c.instance);
    EXPECT_EQ(applicationTitle(c.program), c.title);
    EXPECT_EQ(c.program.firstStartupStep, c.firstStep);

    setCurrentProgram(c.program);
    prompt.boxes.clear();
    const QString lock = c.instance + "-profiles-test-" + QString::number(QCoreApplication::applicationPid());
    app::SingleInstance first(lock), second(lock);
    ASSERT_TRUE(app::claimSingleCopy(first, c.program));
    EXPECT_FALSE(app::claimSingleCopy(second, c.program));
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].title, "Atenção!");
    EXPECT_EQ(prompt.boxes[0].text, c.box);
    if (!c.logged.isEmpty()) {
      const QString log = dir.read(QFileInfo(auditLogPath(c.program)).fileName());
      EXPECT_TRUE(log.endsWith(c.logged)) << log.toStdString();
    }
    EXPECT_EQ(takeLogs().isEmpty(), c.logged.isEmpty());
  }
}

TEST_F(ProgramProfiles, EachDesktopProgramLooksForItsOwnHelpFile) {
  struct Case {
    const ProgramProfile& program;
    QString key, file;  // [HELP] key, and the file looked for when missing
  } cases[] = {
      {backOffice, "VexoFcHelpFilePath", "AJUDA VEXOFC.chm"},
      {island, "HelpFilePath", "AJUDA VEXOPosto.chm"},
      {monitor, "HelpFilePath", "AJUDA VEXOPosto.chm"},
  };
  ::setenv("VEXO_SHELL_OPEN", "true", 1);  // opens nothing
  const QString manual = dir.text() + "/manual.pdf";
  ASSERT_TRUE(QFile(manual).open(QIODevice::WriteOnly));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    setCurrentProgram(c.program);
    QFile::remove(iniPath());
    prompt.boxes.clear();
    prompt.answers = {ui::Answer::Yes};
    prompt.files = {manual};
    ExecHelpFile();
    ASSERT_FALSE(prompt.boxes.empty());
    EXPECT_EQ(prompt.boxes[0].text, "Não foi possível encontrar Arquivo de Ajuda:\n" + dir.text() + "/" + c.file +
                                        "\n\nDeseja Localizar o Arquivo?");
    EXPECT_EQ(Config(iniPath()).readString("HELP", c.key, ""), manual);
  }
  ::unsetenv("VEXO_SHELL_OPEN");
}

}  // namespace
