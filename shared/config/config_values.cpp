#include "shared/config/config_values.h"

#include "platform/os/ini_profile.h"
#include "shared/config/maker.h"
#include "shared/config/secret.h"

#include <QStringList>

namespace vexo::retaguarda {
namespace {

// One key compared as its type and written when it changed.
class Saver {
 public:
  explicit Saver(Config& config) : config_(config) {}

  void integer(const QString& section, const QString& key, long long value, long long loaded,
               const QString& written = {}) {
    long long stored = config_.keyExists(section, key) ? config_.readInteger(section, key, value) : loaded;
    if (stored == value) return;
    if (written.isEmpty()) config_.writeInteger(section, key, value);
    else config_.writeString(section, key, written);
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
  bool changed(const QString& section, const QString& key, const QString& value, const QString& loaded) const {
    return (config_.keyExists(section, key) ? config_.readString(section, key, value) : loaded) != value;
  }
  // A key of a hidden tab, compared as its kind; it keeps its text.
  void hidden(const HiddenKey& k, const QString& value, const QString& loaded) {
    const QString stored = config_.keyExists(k.section, k.key) ? config_.readString(k.section, k.key, value) : loaded;
    if (!sameValue(k.kind, stored, value)) config_.writeString(k.section, k.key, value);
  }

 private:
  static bool sameValue(HiddenKey::Kind kind, const QString& a, const QString& b) {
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

  Config& config_;
};

using K = HiddenKey::Kind;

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

const std::vector<HiddenKey>& hiddenKeys() {
  static const std::vector<HiddenKey> keys = buildHiddenKeys();
  return keys;
}

QString bemafiIniPath() { return programDirectoryText() + "/Bemafi32.ini"; }

QString databaseFolder(const QString& path) {
  const int cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut < 0 ? QString() : path.left(cut);
}

ConfigValues loadConfigValues(const Config& c, Program program) {
  const bool island = program == Program::Ilha;
  const QString exe = programDirectoryText();
  ConfigValues v;
  v.tipoECF = int(c.readInteger("ECF", "TipoECF", 1));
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

  v.helpFilePath = c.readString("HELP", "HelpFilePath", exe + (island ? "/AJUDA VEXOPosto.chm" : "/AJUDA.chm"));
  if (island) {
    for (const HiddenKey& k : hiddenKeys()) v.hidden.push_back(c.readString(k.section, k.key, k.readDefault));
  } else {
    v.enableLogFile = c.readBool("MONITORIA", "EnableLogFile", false);
    v.logoPath = c.readString("IMAGEM", "LogoPath", exe + "/Logo.JPG");
  }
  return v;
}

namespace {

void saveBemafiPort(const ConfigValues& v) {
  if (v.tipoECF != kBematechFi2) return;
  os::IniProfile bemafi(bemafiIniPath().toStdString());
  bemafi.writeString("Sistema", "Porta", ("COM" + QString::number(v.comIndex + 1)).toStdString());
}

// The hidden keys of the given sections, in their order.
void saveHidden(Saver& save, const ConfigValues& v, const ConfigValues& was, const QStringList& sections) {
  const auto& keys = hiddenKeys();
  for (std::size_t i = 0; i < keys.size() && i < v.hidden.size() && i < was.hidden.size(); ++i)
    if (sections.contains(keys[i].section)) save.hidden(keys[i], v.hidden[i], was.hidden[i]);
}

void saveDatabase(Config& config, Saver& save, const ConfigValues& v, const ConfigValues& was) {
  save.integer("IBDB", "ConexaoRemota", v.conexaoRemota, was.conexaoRemota);
  save.boolean("IBDB", "LoginPrompt", v.loginPrompt, was.loginPrompt);
  if (v.remote()) save.text("IBDB", "IbServerName", v.serverName, was.serverName);
  else save.text("IBDB", "IbServerName", " ", " ");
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
  const bool changedPassword = storedPassword ? *storedPassword != v.password : !v.password.isEmpty();
  if (changedPassword) config.writeString("IBDB", "Password", config::protectSecret(v.password, file));
}

void saveBackOffice(Config& config, Saver& save, const ConfigValues& v, const ConfigValues& was) {
  save.integer("ECF", "TipoECF", v.tipoECF, was.tipoECF);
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
  saveBemafiPort(v);
  saveDatabase(config, save, v, was);
  save.text("HELP", "HelpFilePath", v.helpFilePath, was.helpFilePath);
  save.boolean("MONITORIA", "EnableLogFile", v.enableLogFile, was.enableLogFile);
  save.text("IMAGEM", "LogoPath", v.logoPath, was.logoPath);
}

// The island has no "Usar ECF", leaves the withdrawal drawer key alone and
// saves the keys of its hidden tabs.
void saveIsland(Config& config, Saver& save, const ConfigValues& v, const ConfigValues& was) {
  saveHidden(save, v, was, {"OS"});
  save.integer("ECF", "COM", v.comIndex + 1, was.comIndex + 1, QString::number(v.comIndex + 1));
  save.integer("ECF", "TipoECF", v.tipoECF, was.tipoECF);
  save.boolean("ECF", "GavetaInstalada", v.gavetaInstalada, was.gavetaInstalada);
  save.boolean("ECF", "EnableGavetaTest", v.enableGavetaTest, was.enableGavetaTest);
  save.text("ECF", "MsgP", v.msgP, was.msgP);
  save.boolean("ECF", "EnableMsgP", v.enableMsgP, was.enableMsgP);
  save.text("ECF", "DefTNome", v.defTNome, was.defTNome);
  save.text("ECF", "DefTVal", v.defTVal, was.defTVal);
  save.boolean("ECF", "GavetaInterv", v.gavetaInterv, was.gavetaInterv);
  save.integer("ECF", "GavetaVenda", v.gavetaVenda, was.gavetaVenda);
  saveBemafiPort(v);
  saveHidden(save, v, was, {"NOTAFISCAL", "ORCAMENTO", "BOLETO", "COTACAO", "MULTILOJA"});
  saveDatabase(config, save, v, was);
  saveHidden(save, v, was, {"LOG"});
  save.text("HELP", "HelpFilePath", v.helpFilePath, was.helpFilePath);
}

}  // namespace

void saveConfigValues(Config& config, const ConfigValues& v, const ConfigValues& was, Program program) {
  Saver save(config);
  if (program == Program::Ilha) saveIsland(config, save, v, was);
  else saveBackOffice(config, save, v, was);
}

}  // namespace vexo::retaguarda
