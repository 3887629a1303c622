#include "shared/config/config_file.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "ilha/island_profile.h"
#include "mirante/mirante_profile.h"
#include "monitoria/forecourt/monitor_profile.h"
#include "retaguarda/core/back_office_profile.h"
#include "shared/config/secret.h"
#include "shared/testing/recording_prompt.h"

using namespace vexo;
using vexo::testing::ManualClock;
using vexo::testing::RecordingPrompt;
using vexo::testing::ScratchProgramDir;

namespace {

class ConfigFileTest : public ::testing::Test {
 protected:
  ScratchProgramDir dir;
  RecordingPrompt prompt;
  ManualClock clock{QDateTime(QDate(2026, 3, 7), QTime(9, 5, 1))};

  os::IniProfile ini() const { return os::IniProfile((dir.path() / "VexoPostoConfig.ini").string()); }
  std::string value(const char* section, const char* key) const { return ini().readString(section, key, "<missing>"); }
};

TEST_F(ConfigFileTest, EachProgramWritesItsSectionsInOrder) {
  struct Case {
    const ProgramProfile& program;
    std::vector<std::string> sections;
    size_t keys;
  } cases[] = {
      {retaguarda::program(),
       {"PRODUTO", "NSerie", "Login", "Discador", "OS", "PROMOCAO", "ECF", "NOTAFISCAL", "ORCAMENTO", "BOLETO",
        "COTACAO", "MULTILOJA", "IBDB", "LOG", "HELP"},
       108},
      {ilha::program(), {"Login", "PROMOCAO", "ECF", "BOLETO", "MULTILOJA", "IBDB", "LOG", "HELP"}, 54},
      {monitoria::program(), {"Login", "ECF", "BOLETO", "IBDB", "LOG", "HELP"}, 49},
      {mirante::program(), {"IBDB"}, 9},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir.path() / "VexoPostoConfig.ini");
    QString path = CreateIniFile(c.program);
    EXPECT_EQ(path, dir.text() + "/VexoPostoConfig.ini");
    EXPECT_EQ(ini().sections(), c.sections);
    size_t keys = 0;
    for (const auto& s : c.sections) keys += ini().keys(s).size();
    EXPECT_EQ(keys, c.keys) << c.program.title.toStdString();
    EXPECT_EQ(defaultEntries(c.program).size(), c.keys);
  }
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(ConfigFileTest, KeyOrderOfTheDatabaseSection) {
  CreateIniFile(retaguarda::program());
  EXPECT_EQ(ini().keys("IBDB"),
            (std::vector<std::string>{"UserName", "Password", "SQLRole", "CharacterSet", "LoginPrompt", "ConexaoRemota",
                                      "VexoFcIbServerName", "VexoFcIbDBPath", "VexoFcIbScriptPath"}));
  std::filesystem::remove(dir.path() / "VexoPostoConfig.ini");
  CreateIniFile(ilha::program());
  EXPECT_EQ(ini().keys("IBDB"),
            (std::vector<std::string>{"UserName", "Password", "SQLRole", "CharacterSet", "LoginPrompt", "ConexaoRemota",
                                      "IbServerName", "IbDBPath", "IbScriptPath"}));
  EXPECT_EQ(value("IBDB", "IbDBPath"), dir.text().toStdString() + "/Banco/VexoPosto.IB");
  EXPECT_EQ(value("LOG", "LogFilePath"), dir.text().toStdString() + "/LOGDir/VexoPosto032026.log");
  EXPECT_EQ(value("ECF", "UltimaZ"), "07/03/2026 09:05:01");
}

TEST_F(ConfigFileTest, LaterProgramsOnlyAddWhatIsMissing) {
  CreateIniFile(retaguarda::program());
  EXPECT_EQ(value("IBDB", "IbDBPath"), "<missing>");
  auto edited = ini();
  edited.writeString("ECF", "MsgP", "Posto Boa Viagem");
  edited.writeString("Login", "LembrarSenha", "1");
  edited.writeString("ECF", "DefTVal", "");

  clock.moment = clock.moment.addDays(40);
  CreateIniFile(ilha::program());
  EXPECT_EQ(value("IBDB", "IbServerName"), "");
  EXPECT_EQ(value("IBDB", "IbDBPath"), dir.text().toStdString() + "/Banco/VexoPosto.IB");
  EXPECT_EQ(value("ECF", "MsgP"), "Posto Boa Viagem");
  EXPECT_EQ(value("Login", "LembrarSenha"), "1");
  EXPECT_EQ(value("ECF", "DefTVal"), "") << "an empty value counts as existing";
  EXPECT_EQ(value("ECF", "UltimaZ"), "07/03/2026 09:05:01") << "the back office's value stays";

  auto withoutKey = ini();
  std::vector<std::string> keysBefore = withoutKey.keys("ECF");
  // A user deletes one key: exactly that key returns.
  QString file = dir.read("VexoPostoConfig.ini");
  file.remove(QRegularExpression("\nCodPDV=[^\n]*"));
  QFile out(dir.text() + "/VexoPostoConfig.ini");
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(file.toUtf8());
  out.close();
  CreateIniFile(ilha::program());
  EXPECT_EQ(ini().keys("ECF"), keysBefore);
  EXPECT_EQ(value("ECF", "CodPDV"), "0");
}

TEST_F(ConfigFileTest, MonitorFirstLeavesADrawerThatReadsInstalled) {
  CreateIniFile(monitoria::program());
  CreateIniFile(ilha::program());
  EXPECT_EQ(value("ECF", "GavetaInstalada"), "3");
  EXPECT_TRUE(ini().readBool("ECF", "GavetaInstalada", false));
}

TEST_F(ConfigFileTest, FailureShowsTheBoxAndLogsTheBackOfficePair) {
  std::filesystem::create_directory(dir.path() / "VexoPostoConfig.ini");  // cannot become a file
  setCurrentProgram(retaguarda::program());
  QString path = CreateIniFile(retaguarda::program());
  EXPECT_EQ(path, dir.text() + "/VexoPostoConfig.ini");
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text, "Erro no processo de criação de arquivo INI de Configurações Default.");
  EXPECT_EQ(prompt.boxes[0].title, "Atenção");
  QString log = dir.read("QuorvelLog032026.log");
  EXPECT_TRUE(
      log.contains("07/03/2026 09:05:01 - Erro :: Problemas ao Iniciar processo de criação de arquivo "
                   "INI default - DM1.Procedure CreateIniFile\n"
                   "                  - Msg  :: Erro ao iniciar processo de criação de arquivo INI com "
                   "configurações Default.\n"))
      << log.toStdString();
  EXPECT_EQ(prompt.busyDepth, 0) << "the cursor is restored after a failure";
}

// A program holding the file's lock (stopped in a debugger, say) holds up
// another's start-up for a few seconds, then the box says what is wrong.
TEST_F(ConfigFileTest, AHeldLockEndsTheStartUpsWaitWithAClearBox) {
  CreateIniFile(monitoria::program());
  const QString lock = dir.text() + "/VexoPostoConfig.ini.lock";
  int holder = ::open(lock.toLocal8Bit().constData(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  ::unlink((dir.text() + "/VexoPostoConfig.ini").toLocal8Bit().constData());  // every key is missing again
  const auto started = std::chrono::steady_clock::now();
  CreateIniFile(monitoria::program());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the wait ends";
  ::close(holder);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text, "Erro no processo de criação de arquivo INI de Configurações Default.\n\nO arquivo " +
                                      dir.text() +
                                      "/VexoPostoConfig.ini está bloqueado por outro programa há mais de "
                                      "5 segundos (" +
                                      lock + ").");
}

TEST_F(ConfigFileTest, PasswordIsStoredProtectedAndReadInEveryForm) {
  CreateIniFile(mirante::program());
  EXPECT_FALSE(dir.read("VexoPostoConfig.ini").contains(defaultDatabasePassword()));
  EXPECT_TRUE(config::isProtected(QString::fromStdString(value("IBDB", "Password"))));
  Config config(dir.text() + "/VexoPostoConfig.ini");
  EXPECT_EQ(readConnectionSettings(config, mirante::program()).password, "bluefinch");

  config.writeString("IBDB", "Password", "typed by hand");
  EXPECT_EQ(readConnectionSettings(config, mirante::program()).password, "typed by hand");

  config.writeString("IBDB", "Password", config::protectSecret("çãé senha"));
  EXPECT_EQ(readConnectionSettings(config, mirante::program()).password, "çãé senha");

  QString damaged = config::protectSecret("secret");
  const int inside = 12;  // a character of the nonce, never a padding bit
  damaged[inside] = damaged[inside] == 'A' ? 'B' : 'A';
  config.writeString("IBDB", "Password", damaged);
  auto settings = readConnectionSettings(config, mirante::program());
  EXPECT_TRUE(settings.passwordUnreadable);
  EXPECT_TRUE(settings.password.isEmpty());
}

// The form earlier builds wrote: AES-256-GCM keyed from the machine's
// identity, which every local user can read.
QString machineSealed(const QString& plain) {
  QFile id("/etc/machine-id");
  if (!id.open(QIODevice::ReadOnly)) return {};
  QByteArray material = QByteArrayLiteral("vexoposto/ibdb-password/v1") + '\0' + id.readAll().trimmed();
  unsigned char key[32];
  unsigned int size = 0;
  EVP_Digest(material.constData(), size_t(material.size()), key, &size, EVP_sha256(), nullptr);
  QByteArray nonce(12, '\x07'), text = plain.toUtf8(), out(text.size() + 16, '\0');
  auto* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, reinterpret_cast<const unsigned char*>(nonce.constData()));
  EVP_EncryptUpdate(ctx, o, &len, reinterpret_cast<const unsigned char*>(text.constData()), int(text.size()));
  EVP_EncryptFinal_ex(ctx, o + len, &len);
  EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, o + text.size());
  EVP_CIPHER_CTX_free(ctx);
  return "enc1:" + QString::fromLatin1((nonce + out).toBase64());
}

mode_t modeOf(const QString& path) {
  struct stat st {};
  return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The password's key lives beside the file, for the station's users only:
// the file alone (a copy, a backup, another user's look) does not open it.
TEST_F(ConfigFileTest, ThePasswordNeedsTheStationsKeyFile) {
  CreateIniFile(mirante::program());
  const QString stored = QString::fromStdString(value("IBDB", "Password"));
  EXPECT_TRUE(stored.startsWith("enc2:")) << stored.toStdString();
  const QString keyFile = dir.text() + "/VexoPostoConfig.key";
  EXPECT_EQ(modeOf(keyFile), 0640u);
  EXPECT_EQ(modeOf(dir.text() + "/VexoPostoConfig.ini"), 0660u);
  EXPECT_EQ(modeOf(dir.text() + "/VexoPostoConfig.ini.lock"), 0660u);

  QDir elsewhere(dir.text() + "/copia");
  ASSERT_TRUE(elsewhere.mkpath("."));
  ASSERT_TRUE(QFile::copy(dir.text() + "/VexoPostoConfig.ini", elsewhere.filePath("VexoPostoConfig.ini")));
  EXPECT_EQ(config::revealSecret(stored, elsewhere.filePath("VexoPostoConfig.ini").toStdString()), std::nullopt);
  EXPECT_TRUE(
      readConnectionSettings(Config(elsewhere.filePath("VexoPostoConfig.ini")), mirante::program()).passwordUnreadable);

  // A second program that protects a value uses the same key.
  EXPECT_EQ(config::revealSecret(config::protectSecret("outra")), "outra");
  EXPECT_EQ(readConnectionSettings(Config(dir.text() + "/VexoPostoConfig.ini"), mirante::program()).password,
            "bluefinch");

  // Files written by earlier builds keep working.
  const QString old = machineSealed("senha antiga");
  if (old.isEmpty()) GTEST_SKIP() << "no machine identity here";
  EXPECT_TRUE(config::isProtected(old));
  EXPECT_EQ(config::revealSecret(old), "senha antiga");
}

TEST_F(ConfigFileTest, ConnectionSettingsAndReadDefaults) {
  Config config(dir.text() + "/VexoPostoConfig.ini");
  auto back = readConnectionSettings(config, retaguarda::program());
  EXPECT_EQ(back.serverName, "Erro Lendo ServerName");
  EXPECT_EQ(back.databaseName(), dir.text() + "/Banco/VexoPosto.IB") << "local, with the read default";
  EXPECT_EQ(back.user, "SYSDBA");
  EXPECT_EQ(back.password, "bluefinch");
  EXPECT_EQ(readConnectionSettings(config, monitoria::program()).databasePath, dir.text() + "/BancoIB/VexoPosto.IB");
  EXPECT_TRUE(
      readConnectionSettings(config, mirante::program()).databasePath.endsWith("/VexoPosto/Banco/VexoPosto.IB"));

  config.writeString("IBDB", "ConexaoRemota", "1");
  config.writeString("IBDB", "IbServerName", "servidor");
  config.writeString("IBDB", "IbDBPath", "/dados/posto.fdb");
  EXPECT_EQ(readConnectionSettings(config, ilha::program()).databaseName(), "servidor:/dados/posto.fdb");
}

TEST(MonthTag, IsMonthAndYearOfTheShortDate) {
  EXPECT_EQ(monthTag(QDate(2026, 12, 31)), "122026");
  EXPECT_EQ(monthTag(QDate(2027, 1, 1)), "012027");
}

}  // namespace
