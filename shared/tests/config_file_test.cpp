/*
 * Tests for creating the station's shared INI configuration file, reading connection settings from
 * it and protecting the database password stored in it. Each test gets a scratch program
 * directory, a recording prompt that captures message boxes instead of showing them, and a manual
 * clock fixed at one moment, so dates and month tags written into files can be predicted.
 * CreateIniFile takes a program profile, writes that profile's default entries and only adds what
 * an existing file lacks; ini() reopens the file for every check, so each assertion sees what is
 * on disk. Failures are checked through the captured boxes and the month's audit log.
 */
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

#include "shared/config/config_values.h"
#include "shared/config/secret.h"
#include "shared/testing/recording_prompt.h"
#include "shared/testing/test_program.h"

using namespace vexo;
using vexo::testing::ManualClock;
using vexo::testing::RecordingPrompt;
using vexo::testing::ScratchProgramDir;

namespace {

// The test program writing the keys of the given set. The programs' own
// profiles, and what their files hold, are checked above them (e2e/).
ProgramProfile writing(ConfigKeySet keys) {
  // Starts from the shared test profile, so the four profiles below differ only in their key set.
  ProgramProfile program = vexo::testing::testProgram();
  program.configKeys = keys;
  return program;
}

// Built once at namespace scope; the test cases hold these profiles by reference, so they must
// outlive every test.
const ProgramProfile backOfficeKeys = writing(ConfigKeySet::BackOffice), islandKeys = writing(ConfigKeySet::Island),
                     forecourtKeys = writing(ConfigKeySet::Forecourt), webKeys = writing(ConfigKeySet::Web);

class ConfigFileTest : public ::testing::Test {
 protected:
  ScratchProgramDir dir;
  RecordingPrompt prompt;
  // Fixed at 7 March 2026 09:05:01, which is why the month tag reads 032026 and UltimaZ reads
  // 07/03/2026 09:05:01 in the tests below.
  ManualClock clock{QDateTime(QDate(2026, 3, 7), QTime(9, 5, 1))};

  // A new IniProfile on each call rather than a cached one, so reads reflect writes made by
  // CreateIniFile or by a hand edit in between.
  os::IniProfile ini() const { return os::IniProfile((dir.path() / "VexoPostoConfig.ini").string()); }
  // The "<missing>" default lets a test tell an absent key from one stored with an empty value.
  std::string value(const char* section, const char* key) const { return ini().readString(section, key, "<missing>"); }
};

TEST_F(ConfigFileTest, EachProgramWritesItsSectionsInOrder) {
  struct Case {
    const ProgramProfile& program;
    std::vector<std::string> sections;
    // Total keys over all sections; the back office profile, for example, must write 108.
    size_t keys;
  } cases[] = {
      {backOfficeKeys,
       {"PRODUTO", "NSerie", "Login", "Discador", "OS", "PROMOCAO", "ECF", "NOTAFISCAL", "ORCAMENTO", "BOLETO",
        "COTACAO", "MULTILOJA", "IBDB", "LOG", "HELP"},
       108},
      {islandKeys, {"Login", "PROMOCAO", "ECF", "BOLETO", "MULTILOJA", "IBDB", "LOG", "HELP"}, 54},
      {forecourtKeys, {"Login", "ECF", "BOLETO", "IBDB", "LOG", "HELP"}, 49},
      {webKeys, {"IBDB"}, 9},
  };
  for (const auto& c : cases) {
    // CreateIniFile only adds, so the file is removed first to keep one profile's keys out of the
    // next case.
    std::filesystem::remove(dir.path() / "VexoPostoConfig.ini");
    QString path = CreateIniFile(c.program);
    EXPECT_EQ(path, dir.text() + "/VexoPostoConfig.ini");
    EXPECT_EQ(ini().sections(), c.sections);
    size_t keys = 0;
    // Counts keys only in the expected sections; an extra section would already have failed the
    // check on the section list.
    for (const auto& s : c.sections) keys += ini().keys(s).size();
    EXPECT_EQ(keys, c.keys) << int(c.program.configKeys);
    // The written file and the default entry table must agree on the count.
    EXPECT_EQ(defaultEntries(c.program).size(), c.keys);
  }
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(ConfigFileTest, KeyOrderOfTheDatabaseSection) {
  CreateIniFile(backOfficeKeys);
  EXPECT_EQ(ini().keys("IBDB"),
            (std::vector<std::string>{"UserName", "Password", "SQLRole", "CharacterSet", "LoginPrompt", "ConexaoRemota",
                                      "VexoFcIbServerName", "VexoFcIbDBPath", "VexoFcIbScriptPath"}));
  // Removed so that the island profile's IBDB keys stand in their own order instead of following
  // the back office keys.
  std::filesystem::remove(dir.path() / "VexoPostoConfig.ini");
  CreateIniFile(islandKeys);
  EXPECT_EQ(ini().keys("IBDB"),
            (std::vector<std::string>{"UserName", "Password", "SQLRole", "CharacterSet", "LoginPrompt", "ConexaoRemota",
                                      "IbServerName", "IbDBPath", "IbScriptPath"}));
  EXPECT_EQ(value("IBDB", "IbDBPath"), dir.text().toStdString() + "/Banco/VexoPosto.IB");
  // The log path ends in the clock's month tag, 03 followed by 2026.
  EXPECT_EQ(value("LOG", "LogFilePath"), dir.text().toStdString() + "/LOGDir/VexoPosto032026.log");
  EXPECT_EQ(value("ECF", "UltimaZ"), "07/03/2026 09:05:01");
}

TEST_F(ConfigFileTest, LaterProgramsOnlyAddWhatIsMissing) {
  CreateIniFile(backOfficeKeys);
  // The back office profile writes only the Vexo-prefixed database keys, so the island profile's
  // key is absent here.
  EXPECT_EQ(value("IBDB", "IbDBPath"), "<missing>");
  auto edited = ini();
  edited.writeString("ECF", "MsgP", "Posto Boa Viagem");
  edited.writeString("Login", "LembrarSenha", "1");
  // Stored empty on purpose: the later run must treat the key as present and leave it alone.
  edited.writeString("ECF", "DefTVal", "");

  // Forty days later the clock is in April; UltimaZ still reading the March date shows that
  // existing values are not rewritten.
  clock.moment = clock.moment.addDays(40);
  CreateIniFile(islandKeys);
  EXPECT_EQ(value("IBDB", "IbServerName"), "");
  EXPECT_EQ(value("IBDB", "IbDBPath"), dir.text().toStdString() + "/Banco/VexoPosto.IB");
  EXPECT_EQ(value("ECF", "MsgP"), "Posto Boa Viagem");
  EXPECT_EQ(value("Login", "LembrarSenha"), "1");
  EXPECT_EQ(value("ECF", "DefTVal"), "") << "an empty value counts as existing";
  EXPECT_EQ(value("ECF", "UltimaZ"), "07/03/2026 09:05:01") << "the first program's value stays";

  auto withoutKey = ini();
  std::vector<std::string> keysBefore = withoutKey.keys("ECF");
  // A user deletes one key: exactly that key returns.
  QString file = dir.read("VexoPostoConfig.ini");
  // Removes the newline before CodPDV together with the whole line, leaving the rest of the file
  // unchanged.
  file.remove(QRegularExpression("\nCodPDV=[^\n]*"));
  QFile out(dir.text() + "/VexoPostoConfig.ini");
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(file.toUtf8());
  out.close();
  CreateIniFile(islandKeys);
  // The key comes back in its former place in the section, so the key list equals the one read
  // before the edit.
  EXPECT_EQ(ini().keys("ECF"), keysBefore);
  EXPECT_EQ(value("ECF", "CodPDV"), "0");
}

// The forecourt profile writes GavetaInstalada as "3"; the island run keeps that value, and
// readBool still reads it as true.
TEST_F(ConfigFileTest, MonitorFirstLeavesADrawerThatReadsInstalled) {
  CreateIniFile(forecourtKeys);
  CreateIniFile(islandKeys);
  EXPECT_EQ(value("ECF", "GavetaInstalada"), "3");
  EXPECT_TRUE(ini().readBool("ECF", "GavetaInstalada", false));
}

// The printer's promotional message, wherever the file holds one, names the
// maker's site, or its phone for a program that asks for it.
TEST_F(ConfigFileTest, PromotionalMessageNamesTheSiteOrThePhone) {
  for (auto [withPhone, message] :
       {std::pair{false, "Vexo-Posto - www.quorvel.com.br"}, {true, "Vexo-Posto - Fone (11) 3000-0000"}}) {
    // Each case starts from no file, so MsgP is written from this profile's flag instead of being
    // kept from the previous case.
    std::filesystem::remove(dir.path() / "VexoPostoConfig.ini");
    ProgramProfile program = backOfficeKeys;
    program.promotionWithPhone = withPhone;
    CreateIniFile(program);
    for (const char* section : {"ECF", "ORCAMENTO", "BOLETO"}) EXPECT_EQ(value(section, "MsgP"), message) << section;
  }
}

TEST_F(ConfigFileTest, FailureShowsTheBoxAndLogsThePair) {
  // A directory at the file's path means the INI can never be opened as a file.
  std::filesystem::create_directory(dir.path() / "VexoPostoConfig.ini");  // cannot become a file
  setCurrentProgram(vexo::testing::testProgram());
  QString path = CreateIniFile(vexo::testing::testProgram());
  // The path is returned even though creation failed.
  EXPECT_EQ(path, dir.text() + "/VexoPostoConfig.ini");
  ASSERT_EQ(prompt.boxes.size(), 1u);
  const QString box = prompt.boxes[0].text;
  EXPECT_TRUE(
      box.startsWith("Erro no processo de criação de arquivo INI de Configurações Default.\n\n"
                     "não foi possível ler " +
                     path + ": "))
      << "the file and its cause: " << box.toStdString();
  EXPECT_TRUE(box.endsWith("Verifique se a pasta " + dir.text() +
                           " existe e se este usuário pode gravar nela (grupo vexoposto)."))
      << box.toStdString();
  EXPECT_EQ(prompt.boxes[0].title, "Atenção");
  // The test program's log for the clock's month, 032026.
  QString log = dir.read("TesteLog032026.log");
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
  // The first run creates both the INI and its lock file; the open below passes no O_CREAT, so it
  // needs that lock file to exist already.
  CreateIniFile(forecourtKeys);
  const QString lock = dir.text() + "/VexoPostoConfig.ini.lock";
  int holder = ::open(lock.toLocal8Bit().constData(), O_RDWR);
  ASSERT_GE(holder, 0);
  // The test takes the exclusive lock itself, as another running program would.
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  ::unlink((dir.text() + "/VexoPostoConfig.ini").toLocal8Bit().constData());  // every key is missing again
  const auto started = std::chrono::steady_clock::now();
  CreateIniFile(forecourtKeys);
  // Thirty seconds only proves the wait ends; the box text names the five-second limit.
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
  CreateIniFile(webKeys);
  // The default password's plain text must not appear anywhere in the file.
  EXPECT_FALSE(dir.read("VexoPostoConfig.ini").contains(defaultDatabasePassword()));
  EXPECT_TRUE(config::isProtected(QString::fromStdString(value("IBDB", "Password"))));
  Config config(dir.text() + "/VexoPostoConfig.ini");
  // Reading reveals the protected value back to the default password.
  EXPECT_EQ(readConnectionSettings(config, webKeys).password, "bluefinch");

  // A value that isProtected does not recognise is returned exactly as written.
  config.writeString("IBDB", "Password", "typed by hand");
  EXPECT_EQ(readConnectionSettings(config, webKeys).password, "typed by hand");

  // Non-ASCII text survives protection and revealing.
  config.writeString("IBDB", "Password", config::protectSecret("çãé senha"));
  EXPECT_EQ(readConnectionSettings(config, webKeys).password, "çãé senha");

  QString damaged = config::protectSecret("secret");
  const int inside = 12;  // a character of the nonce, never a padding bit
  // Swapping between A and B guarantees a different character at that position.
  damaged[inside] = damaged[inside] == 'A' ? 'B' : 'A';
  config.writeString("IBDB", "Password", damaged);
  auto settings = readConnectionSettings(config, webKeys);
  EXPECT_TRUE(settings.passwordUnreadable);
  // A value that cannot be opened yields an empty password and the flag, never partly decoded
  // text.
  EXPECT_TRUE(settings.password.isEmpty());
}

// The form earlier builds wrote: AES-256-GCM keyed from the machine's
// identity, which every local user can read.
QString machineSealed(const QString& plain) {
  // Returns empty when the machine identity cannot be read; the test then skips.
  QFile id("/etc/machine-id");
  if (!id.open(QIODevice::ReadOnly)) return {};
  // Key material is the readable label, a NUL byte and the trimmed machine identity, hashed below
  // with SHA-256 to a 32-byte AES key.
  QByteArray material = QByteArrayLiteral("vexoposto/ibdb-password/v1") + '\0' + id.readAll().trimmed();
  unsigned char key[32];
  unsigned int size = 0;
  EVP_Digest(material.constData(), size_t(material.size()), key, &size, EVP_sha256(), nullptr);
  // GCM ciphertext has the plaintext's length, so out has room for the ciphertext plus the 16-byte
  // tag after it.
  QByteArray nonce(12, '\x07'), text = plain.toUtf8(), out(text.size() + 16, '\0');
  auto* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, reinterpret_cast<const unsigned char*>(nonce.constData()));
  EVP_EncryptUpdate(ctx, o, &len, reinterpret_cast<const unsigned char*>(text.constData()), int(text.size()));
  EVP_EncryptFinal_ex(ctx, o + len, &len);
  // The tag goes directly after the ciphertext, at offset text.size().
  EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, o + text.size());
  EVP_CIPHER_CTX_free(ctx);
  // Result is "enc1:" followed by base64 of nonce, ciphertext and tag, in that order.
  return "enc1:" + QString::fromLatin1((nonce + out).toBase64());
}

mode_t modeOf(const QString& path) {
  struct stat st {};
  // Keeps the permission, setuid, setgid and sticky bits; a failed stat gives 0, so a missing file
  // fails the mode checks.
  return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The password's key lives beside the file, for the station's users only:
// the file alone (a copy, a backup, another user's look) does not open it.
TEST_F(ConfigFileTest, ThePasswordNeedsTheStationsKeyFile) {
  CreateIniFile(webKeys);
  const QString stored = QString::fromStdString(value("IBDB", "Password"));
  EXPECT_TRUE(stored.startsWith("enc2:")) << stored.toStdString();
  const QString keyFile = dir.text() + "/VexoPostoConfig.key";
  // The key file is readable by the group but writable only by its owner; the INI and its lock are
  // the group's to read and write.
  EXPECT_EQ(modeOf(keyFile), 0640u);
  EXPECT_EQ(modeOf(dir.text() + "/VexoPostoConfig.ini"), 0660u);
  EXPECT_EQ(modeOf(dir.text() + "/VexoPostoConfig.ini.lock"), 0660u);

  QDir elsewhere(dir.text() + "/copia");
  ASSERT_TRUE(elsewhere.mkpath("."));
  ASSERT_TRUE(QFile::copy(dir.text() + "/VexoPostoConfig.ini", elsewhere.filePath("VexoPostoConfig.ini")));
  // The copy's folder holds no key file, so the stored value cannot be opened there.
  EXPECT_EQ(config::revealSecret(stored, elsewhere.filePath("VexoPostoConfig.ini").toStdString()), std::nullopt);
  EXPECT_TRUE(readConnectionSettings(Config(elsewhere.filePath("VexoPostoConfig.ini")), webKeys).passwordUnreadable);

  // A second program that protects a value uses the same key.
  EXPECT_EQ(config::revealSecret(config::protectSecret("outra")), "outra");
  // After another value was protected, the stored password still reads back, so both used the same
  // key.
  EXPECT_EQ(readConnectionSettings(Config(dir.text() + "/VexoPostoConfig.ini"), webKeys).password, "bluefinch");

  // Files written by earlier builds keep working.
  const QString old = machineSealed("senha antiga");
  // Without a readable machine identity there is no value to check.
  if (old.isEmpty()) GTEST_SKIP() << "no machine identity here";
  EXPECT_TRUE(config::isProtected(old));
  EXPECT_EQ(config::revealSecret(old), "senha antiga");
}

// The printer's port file is made in the station directory as the
// configuration file is: the group's to read and write, whatever the umask.
TEST_F(ConfigFileTest, ThePrintersPortFileIsTheGroups) {
  config::ConfigValues values;
  values.tipoECF = config::kBematechFi2;
  // comIndex 1 is written as COM2, one more than the index.
  values.comIndex = 1;
  // A 077 umask would strip group bits from any file whose mode depends on it; 0660 below shows
  // this one does not.
  const mode_t umask = ::umask(077);
  config::saveBemafiPort(values);
  ::umask(umask);
  EXPECT_EQ(modeOf(dir.text() + "/Bemafi32.ini"), 0660u);
  EXPECT_EQ(os::IniProfile((dir.path() / "Bemafi32.ini").string()).readString("Sistema", "Porta", ""), "COM2");
}

TEST_F(ConfigFileTest, ConnectionSettingsAndReadDefaults) {
  // Where [IBDB] names none, a profile's own database (below the program
  // directory, or else a Windows path) and server name are read.
  struct Case {
    QString inProgramDir, windowsPath, serverDefault;
    QString path;  // the end of the database path read
  } cases[] = {
      {"/Banco/VexoPosto.IB", "", "Erro Lendo ServerName", dir.text() + "/Banco/VexoPosto.IB"},
      {"/BancoIB/VexoPosto.IB", "", "", dir.text() + "/BancoIB/VexoPosto.IB"},
      {"", "C:\\VexoPosto\\Banco\\VexoPosto.IB", "", "/VexoPosto/Banco/VexoPosto.IB"},
  };
  // No CreateIniFile runs first, so [IBDB] names no database and each profile's defaults are what
  // is read.
  Config config(dir.text() + "/VexoPostoConfig.ini");
  for (const Case& c : cases) {
    ProgramProfile program = vexo::testing::testProgram();
    program.databaseInProgramDir = c.inProgramDir;
    program.databaseWindowsPath = c.windowsPath;
    program.serverNameDefault = c.serverDefault;
    auto read = readConnectionSettings(config, program);
    EXPECT_EQ(read.serverName, c.serverDefault);
    // The Windows path is read without its drive letter and with forward slashes, hence the check
    // on the end of the name.
    EXPECT_TRUE(read.databaseName().endsWith(c.path))
        << "local, with the read default: " << read.databaseName().toStdString();
    EXPECT_EQ(read.user, "SYSDBA");
    EXPECT_EQ(read.password, "bluefinch");
  }

  // With ConexaoRemota set to 1, the database name becomes the server name, a colon and the path.
  config.writeString("IBDB", "ConexaoRemota", "1");
  config.writeString("IBDB", "IbServerName", "servidor");
  config.writeString("IBDB", "IbDBPath", "/dados/posto.fdb");
  EXPECT_EQ(readConnectionSettings(config, islandKeys).databaseName(), "servidor:/dados/posto.fdb");
}

TEST(MonthTag, IsMonthAndYearOfTheShortDate) {
  // Two-digit month then four-digit year; January keeps its leading zero, as in 012027.
  EXPECT_EQ(monthTag(QDate(2026, 12, 31)), "122026");
  EXPECT_EQ(monthTag(QDate(2027, 1, 1)), "012027");
}

}  // namespace
