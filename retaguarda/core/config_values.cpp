/*
 * Reads the back office's settings from a Config into ConfigValues, with a default for each
 * missing key, and writes them back key by key, touching only the keys whose value differs. Saver
 * compares each new value with what the file holds; when the key is absent it compares with the
 * value loaded earlier instead, so an unchanged default is never written out. Besides the main
 * config, a save writes the Bemafi ini's port when the model is kBematechFi2, writes IbDBDir along
 * with a changed IbDBPath, and stores the password in protected form.
 */
#include "retaguarda/core/config_values.h"

#include "platform/os/ini_profile.h"
#include "shared/config/maker.h"
#include "shared/config/secret.h"

namespace vexo::retaguarda {
namespace {

// One key compared as its type and written when it changed.
class Saver {
 public:
  explicit Saver(Config& config) : config_(config) {}

  // When Written is given it is stored as text in place of the integer; the COM key uses this.
  void integer(const QString& section, const QString& key, long long value, long long loaded,
               const QString& written = {}) {
    // Example: with no TipoECF key and a loaded value of 1, a value of 1 writes nothing, while a
    // value of 2 is written. When the key exists, its value from the file is what gets compared.
    long long stored = config_.keyExists(section, key) ? config_.readInteger(section, key, value) : loaded;
    if (stored == value) return;
    if (written.isEmpty())
      config_.writeInteger(section, key, value);
    else
      config_.writeString(section, key, written);
  }
  void boolean(const QString& section, const QString& key, bool value, bool loaded) {
    bool stored = config_.keyExists(section, key) ? config_.readBool(section, key, value) : loaded;
    if (stored != value) config_.writeBool(section, key, value);
  }
  // True when the value was written.
  bool text(const QString& section, const QString& key, const QString& value, const QString& loaded) {
    QString stored = config_.keyExists(section, key) ? config_.readString(section, key, value) : loaded;
    if (stored == value) return false;
    config_.writeString(section, key, value);
    return true;
  }
  // Makes the same comparison as text but writes nothing, so the caller can write other keys
  // together with this one.
  bool changed(const QString& section, const QString& key, const QString& value, const QString& loaded) const {
    return (config_.keyExists(section, key) ? config_.readString(section, key, value) : loaded) != value;
  }

 private:
  Config& config_;
};

}  // namespace

QString bemafiIniPath() { return programDirectoryText() + "/Bemafi32.ini"; }

QString databaseFolder(const QString& path) {
  // Takes the later of the last '/' and the last '\\', so either separator works. For example,
  // "D:/Banco/V.IB" gives "D:/Banco". With no separator both positions are -1 and the result is an
  // empty string.
  const int cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut < 0 ? QString() : path.left(cut);
}

ConfigValues loadConfigValues(const Config& c) {
  const QString exe = programDirectoryText();
  ConfigValues v;
  v.tipoECF = int(c.readInteger("ECF", "TipoECF", 1));
  // The file holds COM as a 1-based number and comIndex is 0-based: COM=3 gives comIndex 2, and
  // saving adds the 1 back.
  v.comIndex = int(c.readInteger("ECF", "COM", 1)) - 1;
  v.enableMsgP = c.readBool("ECF", "EnableMsgP", false);
  v.gavetaInstalada = c.readBool("ECF", "GavetaInstalada", false);
  v.enableGavetaTest = c.readBool("ECF", "EnableGavetaTest", false);
  v.gavetaSanRe = c.readBool("ECF", "GavetaSanRe", false);
  v.gavetaInterv = c.readBool("ECF", "GavetaInterv", false);
  v.gavetaVenda = int(c.readInteger("ECF", "GavetaVenda", 1));
  v.msgP = c.readString("ECF", "MsgP", maker::kPromoWithSite);
  v.defTNome = c.readString("ECF", "DefTNome", "T01");
  v.defTVal = c.readString("ECF", "DefTVal", "1700");
  v.usaECF = c.readBool("ECF", "UsaECF", false);

  v.userName = c.readString("IBDB", "UserName", "SYSDBA");
  auto password = config::revealSecret(c.readString("IBDB", "Password", defaultDatabasePassword()), c.profile().path());
  // An unreadable stored password leaves the field empty and sets passwordUnreadable, so the
  // window can tell it apart from a real empty password.
  v.passwordUnreadable = !password;
  v.password = password.value_or(QString());
  v.conexaoRemota = int(c.readInteger("IBDB", "ConexaoRemota", 1));
  v.serverName = c.readString("IBDB", "IbServerName", exe);
  v.loginPrompt = c.readBool("IBDB", "LoginPrompt", false);
  v.databasePath = c.readString("IBDB", "IbDBPath", exe + "/Banco/VexoPosto.IB");

  v.helpFilePath = c.readString("HELP", "HelpFilePath", exe + "/AJUDA.chm");
  v.enableLogFile = c.readBool("MONITORIA", "EnableLogFile", false);
  v.logoPath = c.readString("IMAGEM", "LogoPath", exe + "/Logo.JPG");
  return v;
}

void saveConfigValues(Config& config, const ConfigValues& v, const ConfigValues& was) {
  Saver save(config);
  save.integer("ECF", "TipoECF", v.tipoECF, was.tipoECF);
  // Compared as an integer but written as text, for example "3" for comIndex 2.
  save.integer("ECF", "COM", v.comIndex + 1, was.comIndex + 1, QString::number(v.comIndex + 1));
  save.boolean("ECF", "EnableMsgP", v.enableMsgP, was.enableMsgP);
  save.boolean("ECF", "GavetaInstalada", v.gavetaInstalada, was.gavetaInstalada);
  save.boolean("ECF", "EnableGavetaTest", v.enableGavetaTest, was.enableGavetaTest);
  save.boolean("ECF", "GavetaSanRe", v.gavetaSanRe, was.gavetaSanRe);
  save.boolean("ECF", "GavetaInterv", v.gavetaInterv, was.gavetaInterv);
  save.integer("ECF", "GavetaVenda", v.gavetaVenda, was.gavetaVenda);
  save.text("ECF", "MsgP", v.msgP, was.msgP);
  save.text("ECF", "DefTNome", v.defTNome, was.defTNome);
  save.text("ECF", "DefTVal", v.defTVal, was.defTVal);
  save.boolean("ECF", "UsaECF", v.usaECF, was.usaECF);

  // With this model the Bemafi ini's port is written on every save, changed or not; comIndex 0
  // writes "COM1".
  if (v.tipoECF == kBematechFi2) {
    os::IniProfile bemafi(bemafiIniPath().toStdString());
    bemafi.writeString("Sistema", "Porta", ("COM" + QString::number(v.comIndex + 1)).toStdString());
  }

  save.integer("IBDB", "ConexaoRemota", v.conexaoRemota, was.conexaoRemota);
  save.boolean("IBDB", "LoginPrompt", v.loginPrompt, was.loginPrompt);
  // A local connection stores a single space as the server name. If the key is absent, " " is also
  // the value compared against, so nothing is written.
  if (v.remote())
    save.text("IBDB", "IbServerName", v.serverName, was.serverName);
  else
    save.text("IBDB", "IbServerName", " ", " ");
  // IbDBDir is written only together with a changed IbDBPath: "D:/Banco/V.IB" also writes
  // "D:/Banco".
  if (save.changed("IBDB", "IbDBPath", v.databasePath, was.databasePath)) {
    config.writeString("IBDB", "IbDBDir", databaseFolder(v.databasePath));
    config.writeString("IBDB", "IbDBPath", v.databasePath);
  }
  save.text("IBDB", "UserName", v.userName, was.userName);
  // The password is compared in plain form and stored protected; one that
  // cannot be read is kept unless a new one was typed.
  std::optional<QString> storedPassword = was.password;
  const auto& file = config.profile().path();
  if (config.keyExists("IBDB", "Password"))
    storedPassword = config::revealSecret(config.readString("IBDB", "Password", {}), file);
  // When the key exists, a stored password that cannot be read (nullopt) is replaced only by a
  // non-empty typed one. A readable stored "abc" with "abc" typed writes nothing.
  const bool changedPassword = storedPassword ? *storedPassword != v.password : !v.password.isEmpty();
  if (changedPassword) config.writeString("IBDB", "Password", config::protectSecret(v.password, file));

  save.text("HELP", "HelpFilePath", v.helpFilePath, was.helpFilePath);
  save.boolean("MONITORIA", "EnableLogFile", v.enableLogFile, was.enableLogFile);
  save.text("IMAGEM", "LogoPath", v.logoPath, was.logoPath);
}

}  // namespace vexo::retaguarda
