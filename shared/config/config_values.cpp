/*
 * Loads the settings screen's values from the configuration file and writes back only what
 * changed. loadConfigValues reads each key into ConfigValues, plus the hidden-tab keys in
 * hiddenKeys order when the policy keeps them. The save functions, through Saver, compare each new
 * value with what the file holds now, or with the loaded value when the key is absent, and write
 * only on a difference. saveConfigValues leaves the order of writing to the policy's save
 * callback.
 */
#include "shared/config/config_values.h"

#include "platform/os/ini_profile.h"
#include "shared/config/maker.h"
#include "shared/config/secret.h"

#include <QStringList>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace vexo::config {
namespace {

// Compares by the key's kind so a mere change of spelling is not written: as integers "01" and "1"
// match, as booleans "2" and "1" match, as floats "1.0" and "1" match. Text that does not parse is
// compared literally for floats, but counts as 0 for integers and booleans.
bool sameValue(HiddenKey::Kind kind, const QString& a, const QString& b) {
  switch (kind) {
    case HiddenKey::Kind::Integer:
      return a.trimmed().toLongLong() == b.trimmed().toLongLong();
    case HiddenKey::Kind::Boolean:
      return (a.trimmed().toLongLong() != 0) == (b.trimmed().toLongLong() != 0);
    case HiddenKey::Kind::Float: {
      bool okA = false, okB = false;
      const double x = a.trimmed().toDouble(&okA), y = b.trimmed().toDouble(&okB);
      return okA && okB ? x == y : a == b;
    }
    case HiddenKey::Kind::Text:
      break;
  }
  return a == b;
}

using K = HiddenKey::Kind;

// The order is the index of ConfigValues::hidden: loadConfigValues appends in it and saveHidden
// pairs by position, so inserting a key shifts every later one.
std::vector<HiddenKey> buildHiddenKeys() {
  std::vector<HiddenKey> keys;
  auto add = [&keys](const char* section, const QString& key, K kind, const QString& fallback = {}) {
    keys.push_back({section, key, kind, fallback});
  };
  auto numbered = [&add](const char* section, const char* stem, int count) {
    for (int i = 1; i <= count; ++i) add(section, stem + QString::number(i), K::Text);
  };
  add("OS", "Previsao", K::Float, "1.0");
  add("OS", "Liberado", K::Float, "1.0");
  numbered("OS", "Cabecalho", 4);
  numbered("OS", "ImpRodape", 4);
  numbered("OS", "AttRodape", 8);
  add("NOTAFISCAL", "EnablePreview", K::Boolean, "1");
  add("NOTAFISCAL", "NumNota", K::Integer, "0");
  add("NOTAFISCAL", "NumVias", K::Integer, "1");
  for (const char* section : {"ORCAMENTO", "BOLETO"}) {
    add(section, "PortaImpr", K::Text, "LPT1");
    add(section, "NumVias", K::Integer, "1");
    for (const char* flag : {"EnableCabecalho", "EnableMsgP", "EnableRodape", "EnablePreview", "AskImpr"})
      add(section, flag, K::Boolean, "1");
    // BOLETO numbers its header key while ORCAMENTO has a single one.
    add(section, QString(section) == "BOLETO" ? "Cabecalho1" : "Cabecalho", K::Text);
    add(section, "MsgP", K::Text);
    numbered(section, "Rodape", 4);
  }
  add("COTACAO", "EnableCotacao", K::Boolean, "0");
  add("COTACAO", "ValorCotacao", K::Float, "1");
  add("COTACAO", "Moeda", K::Text);
  add("MULTILOJA", "BaseLocal", K::Text);
  add("LOG", "EnableLog", K::Boolean, "0");
  add("LOG", "LogFilePath", K::Text);
  return keys;
}

}  // namespace

void Saver::integer(const QString& section, const QString& key, long long value, long long loaded,
                    const QString& written) {
  // The file's current value is the reference when the key exists, else the value loaded earlier,
  // so a key that is absent and unchanged is not written.
  long long stored = config_.keyExists(section, key) ? config_.readInteger(section, key, value) : loaded;
  if (stored == value) return;
  // A non-empty written text is stored as given instead of the integer form; COM uses this.
  if (written.isEmpty()) config_.writeInteger(section, key, value);
  else config_.writeString(section, key, written);
}

void Saver::boolean(const QString& section, const QString& key, bool value, bool loaded) {
  bool stored = config_.keyExists(section, key) ? config_.readBool(section, key, value) : loaded;
  if (stored != value) config_.writeBool(section, key, value);
}

bool Saver::text(const QString& section, const QString& key, const QString& value, const QString& loaded) {
  if (!changed(section, key, value, loaded)) return false;
  config_.writeString(section, key, value);
  return true;
}

bool Saver::changed(const QString& section, const QString& key, const QString& value, const QString& loaded) const {
  return (config_.keyExists(section, key) ? config_.readString(section, key, value) : loaded) != value;
}

void Saver::hidden(const HiddenKey& k, const QString& value, const QString& loaded) {
  // As in integer, but compared by the key's kind and always written as text.
  const QString stored = config_.keyExists(k.section, k.key) ? config_.readString(k.section, k.key, value) : loaded;
  if (!sameValue(k.kind, stored, value)) config_.writeString(k.section, k.key, value);
}

const std::vector<HiddenKey>& hiddenKeys() {
  // Built once on first use and shared; the reference stays valid for the program's life.
  static const std::vector<HiddenKey> keys = buildHiddenKeys();
  return keys;
}

QString bemafiIniPath() { return programDirectoryText() + "/Bemafi32.ini"; }

QString databaseFolder(const QString& path) {
  // Either separator counts: "C:\Banco\X.IB" gives "C:\Banco", "/srv/db/x.IB" gives "/srv/db", and
  // a bare file name gives an empty folder.
  const int cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut < 0 ? QString() : path.left(cut);
}

ConfigValues loadConfigValues(const Config& c, const SettingsPolicy& policy) {
  const QString exe = programDirectoryText();
  ConfigValues v;
  v.tipoECF = int(c.readInteger("ECF", "TipoECF", 1));
  // The file holds the port from 1 and the screen an item index from 0, so COM=1 loads as index 0;
  // saveKey adds the 1 back.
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
  v.passwordUnreadable = !password;
  v.password = password.value_or(QString());
  v.conexaoRemota = int(c.readInteger("IBDB", "ConexaoRemota", 1));
  v.serverName = c.readString("IBDB", "IbServerName", exe);
  v.loginPrompt = c.readBool("IBDB", "LoginPrompt", false);
  v.databasePath = c.readString("IBDB", "IbDBPath", exe + "/Banco/VexoPosto.IB");

  v.helpFilePath = c.readString("HELP", "HelpFilePath", exe + "/" + policy.helpFileName);
  // Without this the hidden list stays empty, and saveHidden, bounded by the shorter lists, then
  // writes nothing.
  if (policy.keepsHiddenTabKeys)
    for (const HiddenKey& k : hiddenKeys()) v.hidden.push_back(c.readString(k.section, k.key, k.readDefault));
  if (policy.logoAndForecourtTabs) {
    v.enableLogFile = c.readBool("MONITORIA", "EnableLogFile", false);
    v.logoPath = c.readString("IMAGEM", "LogoPath", exe + "/Logo.JPG");
  }
  return v;
}

namespace {

// Each key of the visible tabs and the value it holds.
struct KeyField {
  SettingsKey key;
  const char* section;
  const char* name;
  // Pointer to the ConfigValues member; its type picks boolean, integer or text saving in saveKey.
  std::variant<int ConfigValues::*, bool ConfigValues::*, QString ConfigValues::*> field;
};

using Key = SettingsKey;
const KeyField kKeyFields[] = {
    {Key::TipoECF, "ECF", "TipoECF", &ConfigValues::tipoECF},
    {Key::EnableMsgP, "ECF", "EnableMsgP", &ConfigValues::enableMsgP},
    {Key::GavetaInstalada, "ECF", "GavetaInstalada", &ConfigValues::gavetaInstalada},
    {Key::EnableGavetaTest, "ECF", "EnableGavetaTest", &ConfigValues::enableGavetaTest},
    {Key::GavetaSanRe, "ECF", "GavetaSanRe", &ConfigValues::gavetaSanRe},
    {Key::GavetaInterv, "ECF", "GavetaInterv", &ConfigValues::gavetaInterv},
    {Key::GavetaVenda, "ECF", "GavetaVenda", &ConfigValues::gavetaVenda},
    {Key::MsgP, "ECF", "MsgP", &ConfigValues::msgP},
    {Key::DefTNome, "ECF", "DefTNome", &ConfigValues::defTNome},
    {Key::DefTVal, "ECF", "DefTVal", &ConfigValues::defTVal},
    {Key::UsaECF, "ECF", "UsaECF", &ConfigValues::usaECF},
    {Key::HelpFilePath, "HELP", "HelpFilePath", &ConfigValues::helpFilePath},
    {Key::EnableLogFile, "MONITORIA", "EnableLogFile", &ConfigValues::enableLogFile},
    {Key::LogoPath, "IMAGEM", "LogoPath", &ConfigValues::logoPath},
};

void saveKey(Saver& save, const ConfigValues& v, const ConfigValues& was, SettingsKey key) {
  // Compared as an integer but written as text, 1-based: index 2 is compared as 3 and written "3".
  if (key == Key::COM) {  // the port's item index, stored from 1
    save.integer("ECF", "COM", v.comIndex + 1, was.comIndex + 1, QString::number(v.comIndex + 1));
    return;
  }
  // Every table entry with this key is saved; a key that is neither COM nor in the table saves
  // nothing.
  for (const KeyField& f : kKeyFields) {
    if (f.key != key) continue;
    std::visit(
        [&](auto member) {
          using Value = std::remove_cvref_t<decltype(v.*member)>;
          if constexpr (std::is_same_v<Value, bool>) save.boolean(f.section, f.name, v.*member, was.*member);
          else if constexpr (std::is_same_v<Value, int>) save.integer(f.section, f.name, v.*member, was.*member);
          else save.text(f.section, f.name, v.*member, was.*member);
        },
        f.field);
  }
}

}  // namespace

void saveKeys(Saver& save, const ConfigValues& v, const ConfigValues& was, std::initializer_list<SettingsKey> keys) {
  for (SettingsKey key : keys) saveKey(save, v, was, key);
}

void saveBemafiPort(const ConfigValues& v) {
  // Only for the kBematechFi2 type: its own INI holds the port as "COM" plus the 1-based number,
  // index 2 giving "COM3".
  if (v.tipoECF != kBematechFi2) return;
  // In the station directory, beside the configuration file: the group's to rewrite.
  os::IniProfile bemafi(bemafiIniPath().toStdString(), stationFileAccess());
  bemafi.writeString("Sistema", "Porta", ("COM" + QString::number(v.comIndex + 1)).toStdString());
}

void saveHidden(Saver& save, const ConfigValues& v, const ConfigValues& was, const QStringList& sections) {
  const auto& keys = hiddenKeys();
  // Bounded by all three lengths, so values loaded without hidden keys save none; only keys in the
  // listed sections are written.
  for (std::size_t i = 0; i < keys.size() && i < v.hidden.size() && i < was.hidden.size(); ++i)
    if (sections.contains(keys[i].section)) save.hidden(keys[i], v.hidden[i], was.hidden[i]);
}

void saveDatabase(Saver& save, const ConfigValues& v, const ConfigValues& was) {
  Config& config = save.config();
  save.integer("IBDB", "ConexaoRemota", v.conexaoRemota, was.conexaoRemota);
  save.boolean("IBDB", "LoginPrompt", v.loginPrompt, was.loginPrompt);
  // A local database stores a single space as its server name, written only if the file holds
  // something else.
  if (v.remote()) save.text("IBDB", "IbServerName", v.serverName, was.serverName);
  else save.text("IBDB", "IbServerName", " ", " ");
  // On a path change the folder is written too, before the path, derived by databaseFolder.
  if (save.changed("IBDB", "IbDBPath", v.databasePath, was.databasePath)) {
    config.writeString("IBDB", "IbDBDir", databaseFolder(v.databasePath));
    config.writeString("IBDB", "IbDBPath", v.databasePath);
  }
  save.text("IBDB", "UserName", v.userName, was.userName);
  // The password is compared in plain form and stored protected; one that
  // cannot be read is kept unless a new one was typed.
  std::optional<QString> storedPassword = was.password;
  const auto& file = config.profile().path();
  // An absent key falls back to the loaded password; a present one that cannot be decoded gives no
  // value, and then only a non-empty typed password replaces it.
  if (config.keyExists("IBDB", "Password"))
    storedPassword = config::revealSecret(config.readString("IBDB", "Password", {}), file);
  const bool changedPassword = storedPassword ? *storedPassword != v.password : !v.password.isEmpty();
  if (changedPassword) config.writeString("IBDB", "Password", config::protectSecret(v.password, file));
}

void saveConfigValues(Config& config, const ConfigValues& v, const ConfigValues& was, const SettingsPolicy& policy) {
  // A policy without its order would save nothing and say it had.
  if (!policy.save) throw std::logic_error("settings policy without its order of writing");
  Saver save(config);
  policy.save(save, v, was);
}

}  // namespace vexo::config
