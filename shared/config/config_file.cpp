/*
 * Builds each program's default keys for the station's configuration file, writes the missing
 * ones, and wraps the file for single reads and writes. defaultEntries runs a Defaults builder
 * through every section in one shared order, keeping only the keys whose writers include the
 * program's key set, and CreateIniFile hands that list to the INI profile's addMissing. Config
 * turns read errors of the file into a UserError, and readConnectionSettings reads [IBDB] through
 * it, decoding the protected password.
 */
#include "shared/config/config_file.h"

#include <initializer_list>

#include "platform/os/paths.h"
#include "shared/config/maker.h"
#include "shared/config/secret.h"
#include "shared/log/audit_log.h"
#include "base/text/format.h"
#include "shared/ui/error_message.h"
#include "shared/ui/prompt.h"
#include "base/clock/clock.h"

#ifndef VEXO_DEFAULT_DB_PASSWORD
#define VEXO_DEFAULT_DB_PASSWORD "bluefinch"
#endif

namespace vexo {
namespace {

// The key sets, as each key of the table names its writers.
using P = ConfigKeySet;
// Short aliases so each key below can list its writers compactly.
constexpr P R = P::BackOffice, I = P::Island, M = P::Forecourt, W = P::Web;

std::string utf8(const QString& s) { return s.toStdString(); }
QString qtext(const std::string& s) { return QString::fromStdString(s); }

// Builds one key set's list of keys. Sections and keys are added in the one
// order that every program shares; each key says which key sets write it.
class Defaults {
 public:
  explicit Defaults(P keySet) : keySet_(keySet) {}

  Defaults& section(const char* name) {
    section_ = name;
    return *this;
  }
  // A key is kept only when the builder's key set is among its writers, under the section last
  // set; with no list given every set writes it. Two calls with one name and disjoint writer
  // lists, as GavetaInstalada and BaseLocal, give each set exactly one value.
  Defaults& key(const char* name, const QString& value, std::initializer_list<P> writers = {R, I, M, W}) {
    for (P w : writers)
      if (w == keySet_) entries_.push_back({section_, name, utf8(value)});
    return *this;
  }
  std::vector<os::IniEntry> entries() const { return entries_; }

 private:
  P keySet_;
  std::string section_;
  std::vector<os::IniEntry> entries_;
};

// Values as they are written: booleans as 1 and 0, and a blank key as one space.
const QString kTrue = "1", kFalse = "0", kBlank = " ";

// Printing keys shared by the ORCAMENTO and BOLETO sections, written for whichever key sets the
// caller names, in this fixed order.
void printingKeys(Defaults& d, std::initializer_list<P> writers) {
  d.key("PortaImpr", "LPT1", writers).key("NumVias", "1", writers);
  for (const char* flag : {"EnableCabecalho", "EnableRodape", "EnablePreview", "EnableMsgP", "AskImpr"})
    d.key(flag, kTrue, writers);
  d.key("TipoImpr", "0", writers).key("DefaultAnswerAskImpr", kFalse, writers);
}

void footerKeys(Defaults& d, std::initializer_list<P> writers) {
  d.key("Rodape1", maker::kName, writers)
      .key("Rodape2", maker::kStreet, writers)
      .key("Rodape3", maker::kCityLine, writers)
      .key("Rodape4", maker::kPhone + " - " + maker::kEmail + " - " + maker::kSite, writers);
}

}  // namespace

// Trailing slashes are chopped but a lone "/" is kept, so "/opt/prog/" gives "/opt/prog" and the
// root stays "/".
QString programDirectoryText() {
  QString dir = qtext(os::programDirectory().string());
  while (dir.size() > 1 && dir.endsWith('/')) dir.chop(1);
  return dir;
}

// With the dd/MM/yyyy short date, mid(2) drops the day and leaves "/MM/yyyy"; removing the slashes
// leaves MMyyyy.
QString monthTag(const QDate& date) { return text::formatDate(date).mid(2).remove('/'); }

QString defaultDatabasePassword() { return QStringLiteral(VEXO_DEFAULT_DB_PASSWORD); }

std::vector<os::IniEntry> defaultEntries(const ProgramProfile& program) {
  const QString exe = programDirectoryText();
  // Read once, so UltimaZ, UltimaX, DataCotacao and the log month all come from the same instant.
  const QDateTime now = clock().now();
  const QString month = monthTag(now.date());
  const QString promo = program.promotionWithPhone ? maker::kPromoWithPhone : maker::kPromoWithSite;
  // A section call adds nothing by itself; a section none of whose keys name this key set leaves
  // no trace in the list.
  Defaults d(program.configKeys);

  d.section("PRODUTO").key("und_default", "Un", {R});
  d.section("NSerie").key("EnableNSerie", kFalse, {R}).key("EnableNSerieRef", kFalse, {R});
  d.section("Login")
      .key("LembrarSenha", kFalse, {R, I, M})
      .key("LebrarLastUser", kFalse, {R, I, M})
      .key("LastPwd", kBlank, {R, I, M})
      .key("LastCodSetor", kBlank, {R, I, M})
      .key("LastCodSetorUser", kBlank, {R, I, M});
  d.section("Discador");
  for (const char* k : {"ModemStartString1", "ModemStartString2", "ModemStartString3"}) d.key(k, kBlank, {R});
  d.key("COM", "-1", {R})
      .key("EnableLinhaExterna", kFalse, {R})
      .key("LinhaExterna", kBlank, {R})
      .key("PwdLinhaExterna", kBlank, {R})
      .key("DiscagemTom", kTrue, {R})
      .key("OperadoraPadrao", kBlank, {R})
      .key("EnableOperadoraFixa", kTrue, {R})
      .key("PathTabelaPrecos", kBlank, {R})
      .key("ModemNaoInstalado", kFalse, {R})
      .key("CallSolicitante", kFalse, {R});
  d.section("OS")
      .key("Previsao", "0", {R})
      .key("Cabecalho1", maker::kName, {R})
      .key("Cabecalho2", maker::kStreet + " - " + maker::kCityLine, {R})
      .key("Cabecalho3", maker::kPhone + " - " + maker::kEmail + " - " + maker::kSite, {R})
      .key("Cabecalho4", "ORDEM DE SERVIÇO", {R});
  // Numbered keys ImpRodape1 to 4 and AttRodape1 to 8, all written empty and only for the
  // back-office set.
  for (int i = 1; i <= 4; ++i) d.key(qPrintable(QString("ImpRodape%1").arg(i)), "", {R});
  for (int i = 1; i <= 8; ++i) d.key(qPrintable(QString("AttRodape%1").arg(i)), "", {R});
  d.section("PROMOCAO").key("EnablePromocao", kTrue, {R, I});
  d.section("ECF")
      .key("COM", "1", {R, I, M})
      .key("TipoECF", "1", {R, I, M})
      .key("UsaECF", kTrue, {M})
      .key("GavetaInstalada", kFalse, {R, I})
      .key("GavetaInstalada", "3", {M})
      .key("EnableGavetaTest", kFalse, {R, I, M})
      .key("GavetaSanRe", kFalse, {R, I, M})
      .key("EnableMsgP", kTrue, {R, I, M})
      .key("MsgP", promo, {R, I, M})
      .key("DefTNome", "T01", {R, I, M})
      .key("DefTVal", "1700", {R, I, M})
      .key("UltimaZ", text::formatDateTime(now, u"dd/mm/yyyy hh:nn:ss"), {R, I, M})
      .key("UltimaX", text::formatDateTime(now, u"dd/mm/yyyy hh:nn:ss"), {R, I, M})
      .key("GavetaInterv", kFalse, {R, I})
      .key("GavetaVenda", kFalse, {R, I})
      .key("CodPDV", "0", {R, I});
  d.section("NOTAFISCAL").key("NumNota", "1", {R}).key("EnablePreview", kTrue, {R});
  d.section("ORCAMENTO");
  printingKeys(d, {R});
  d.key("Cabecalho", "Orcamento", {R}).key("MsgP", promo, {R});
  footerKeys(d, {R});
  d.section("BOLETO");
  printingKeys(d, {R, I, M});
  d.key("Cabecalho1", maker::kName, {R, I, M})
      .key("Cabecalho2", "Automação Comercial", {R, I, M})
      .key("Cabecalho3", maker::kStreet, {R, I, M})
      .key("Cabecalho4", maker::kSite + " - " + maker::kEmail, {R, I, M})
      .key("MsgP", promo, {R, I, M});
  footerKeys(d, {R, I, M});
  d.section("COTACAO")
      .key("ValorCotacao", "1", {R})
      .key("EnableCotacao", kTrue, {R})
      .key("DataCotacao", text::formatDate(now.date()), {R})
      .key("Moeda", "R$", {R});
  // One key name with different defaults: the back-office set gets the GDB path, the island set
  // the IB path, the others none.
  d.section("MULTILOJA")
      .key("EnableMultiLoja", kFalse, {R, I})
      .key("BaseLocal", exe + "/BancoIB/VexoAutoIB.GDB", {R})
      .key("BaseLocal", exe + "/Banco/VexoPosto.IB", {I});
  d.section("IBDB")
      .key("UserName", "SYSDBA")
      .key("Password", config::protectSecret(defaultDatabasePassword()))
      .key("SQLRole", "")
      .key("CharacterSet", "")
      .key("LoginPrompt", kFalse)
      .key("ConexaoRemota", kFalse)
      .key("IbServerName", "", {I, M, W})
      .key("IbDBPath", exe + "/Banco/VexoPosto.IB", {I, M, W})
      .key("IbScriptPath", exe + "/Banco/ScriptVexoPosto.sql", {I, M, W})
      .key("VexoFcIbServerName", "", {R})
      .key("VexoFcIbDBPath", exe + "/BancoIB/VexoAutoIB.GDB", {R})
      .key("VexoFcIbScriptPath", exe + "/BancoIB/ScriptVexoAutoIBS.sql", {R});
  d.section("LOG")
      .key("EnableLog", kTrue, {R, I, M})
      .key("VexoFcLogFileDir", exe + "/LOGDir", {R})
      .key("VexoFcLogFilePath", exe + "/LOGDir/VexoFC" + month + ".log", {R})
      .key("LogFileDir", exe + "/LOGDir", {I, M})
      .key("LogFilePath", exe + "/LOGDir/VexoPosto" + month + ".log", {I, M});
  d.section("HELP")
      .key("EnableHelpFile", kTrue, {R, I, M})
      .key("VexoFcHelpFilePath", exe + "/AJUDA VEXOFC.chm", {R})
      .key("HelpFilePath", exe + "/AJUDA VEXOPosto.chm", {I, M});
  return d.entries();
}

os::FileAccess stationFileAccess() { return {0660, os::stationGroup()}; }

QString configFilePath() { return programDirectoryText() + "/VexoPostoConfig.ini"; }

QString CreateIniFile(const ProgramProfile& program) {
  // Held until return, so the busy cursor stays up through the error box as well.
  ui::BusyCursor busy;
  const QString path = configFilePath();
  try {
    // Only keys absent from the file are added; any failure lands in the handler below, and the
    // path is returned either way.
    os::IniProfile(utf8(path), stationFileAccess()).addMissing(defaultEntries(program));
  } catch (const std::exception& e) {
    // The file and the cause (a folder that is not there or not writable, a
    // lock held by another program): what the user can act on.
    QString text = "Erro no processo de criação de arquivo INI de Configurações Default.\n\n" + qtext(e.what());
    // A lock timeout means another program holds the file, so the folder and group hint would
    // mislead and is left out.
    if (!dynamic_cast<const os::IniLockTimeout*>(&e))
      text += "\n\nVerifique se a pasta " + programDirectoryText() +
              " existe e se este usuário pode gravar nela (grupo vexoposto).";
    ui::prompt().message("Atenção", text, ui::Icon::Error);
    WriteErrorLog("Problemas ao Iniciar processo de criação de arquivo INI default - DM1.Procedure CreateIniFile",
                  "Erro ao iniciar processo de criação de arquivo INI com configurações Default.", qtext(e.what()));
  }
  return path;
}

// Reads and writes go through one profile opened with the station's file access.
Config::Config(const QString& path) : ini_(utf8(path), stationFileAccess()) {}

// A file that is there but cannot be read is told in words the user can act
// on; its defaults are never taken for its content.
template <class Read>
auto Config::reading(Read read) const {
  // Only IniError becomes a UserError naming the file; other exceptions, and every write, pass
  // through unchanged.
  try {
    return read();
  } catch (const os::IniError&) {
    throw UserError("Não foi possível ler o arquivo de Configurações\n" + qtext(ini_.path().string()) +
                    "\nVerifique se ele existe e se este usuário pode lê-lo (grupo vexoposto).");
  }
}

QString Config::readString(const QString& section, const QString& key, const QString& fallback) const {
  return reading([&] { return qtext(ini_.readString(utf8(section), utf8(key), utf8(fallback))); });
}
long long Config::readInteger(const QString& section, const QString& key, long long fallback) const {
  return reading([&] { return ini_.readInteger(utf8(section), utf8(key), fallback); });
}
bool Config::readBool(const QString& section, const QString& key, bool fallback) const {
  return reading([&] { return ini_.readBool(utf8(section), utf8(key), fallback); });
}
bool Config::keyExists(const QString& section, const QString& key) const {
  return reading([&] { return ini_.keyExists(utf8(section), utf8(key)); });
}
void Config::writeString(const QString& section, const QString& key, const QString& value) {
  ini_.writeString(utf8(section), utf8(key), utf8(value));
}
void Config::writeInteger(const QString& section, const QString& key, long long value) {
  ini_.writeInteger(utf8(section), utf8(key), value);
}
void Config::writeBool(const QString& section, const QString& key, bool value) {
  ini_.writeBool(utf8(section), utf8(key), value);
}

// For example a remote server "srv" and path "/data/x.IB" give "srv:/data/x.IB"; a local database
// uses the path alone.
QString ConnectionSettings::databaseName() const { return remote ? serverName + ":" + databasePath : databasePath; }

ConnectionSettings readConnectionSettings(const Config& config, const ProgramProfile& program) {
  // The profile's Windows path, converted to a local one, wins when given; otherwise the database
  // file is looked for under the program directory.
  const QString pathDefault = program.databaseWindowsPath.isEmpty()
                                  ? programDirectoryText() + program.databaseInProgramDir
                                  : qtext(os::fromWindowsPath(utf8(program.databaseWindowsPath)).string());
  ConnectionSettings s;
  // Trimmed, so the single space saveDatabase writes for a local database reads back as an empty
  // name.
  s.serverName = config.readString("IBDB", "IbServerName", program.serverNameDefault).trimmed();
  s.databasePath = config.readString("IBDB", "IbDBPath", pathDefault);
  s.remote = config.readBool("IBDB", "ConexaoRemota", false);
  s.loginPrompt = config.readBool("IBDB", "LoginPrompt", false);
  s.user = config.readString("IBDB", "UserName", "SYSDBA");
  // A password that fails to decode becomes an empty one with passwordUnreadable set, rather than
  // an error.
  auto password =
      config::revealSecret(config.readString("IBDB", "Password", defaultDatabasePassword()), config.profile().path());
  s.passwordUnreadable = !password.has_value();
  s.password = password.value_or(QString());
  return s;
}

}  // namespace vexo
