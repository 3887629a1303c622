// vexo-createdb: makes a new, empty station database.
//
//   vexo-createdb [--force] PATH
//       the file PATH, made here with the embedded engine (owner SYSDBA, or
//       --owner NAME)
//   vexo-createdb --server HOST PATH
//       PATH on the Firebird server HOST; the login comes from ISC_USER and
//       ISC_PASSWORD in the environment (never from the command line)
//   vexo-createdb --station-user NAME --config FILE PATH
//       also sets the station up on this machine's server: the database user
//       NAME gets a new generated password and owns the database, and the
//       programs' configuration FILE gets the database path and that login
//       ([IBDB] IbDBPath, ConexaoRemota, UserName, and Password in its
//       protected form, whose key goes beside it); both files are the
//       station group's only (vexoposto, or VEXO_STATION_GROUP). The server's
//       SYSDBA login is ISC_USER/ISC_PASSWORD, or read from the package's
//       SYSDBA.password file (--sysdba-file, default /etc/firebird/3.0/SYSDBA.password).
//   vexo-createdb --upgrade [--server HOST] PATH
//       brings an existing station database up to date: adds what newer
//       versions of the programs read: the unique keys of pump, tank and
//       nozzle numbers and product references, listing first the rows that
//       share a value (a key whose table has such rows is left out, and the
//       tool ends with status 1), the daily summaries of the movement,
//       filled from the rows already there, the island's reservations, and
//       the indexes the SINTEGRA file reads a month by and those that keep
//       the everyday statements from reading the whole history (a nozzle's
//       newest fueling, a point of sale's newest cash session, the notes
//       among the coupons, the notes by exit date), and the CFOP codes of a
//       purchase from another state the station lacks (db/cfop_codes.h). The database may be
//       in use meanwhile. Last, it recomputes every index's statistics
//       (db/index_statistics.h). With --server the login comes from ISC_USER and
//       ISC_PASSWORD; without it the file is opened here as SYSDBA (or
//       --owner). Summaries of an earlier form (which could count a row
//       twice) are made again from the movement: stop the web monitor for it.
//   vexo-createdb --compact [--server HOST] PATH
//       folds the daily summaries into one row per day and keys (the web
//       monitor does it by itself while it runs); the database may be in use.
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>

#include "db/cfop_codes.h"
#include "db/station_database.h"
#include "db/unique_keys.h"
#include "db/index_statistics.h"
#include "db/island_reservations.h"
#include "db/sintegra_indexes.h"
#include "db/summaries.h"
#include "platform/os/command_line.h"
#include "platform/os/ini_profile.h"
#include "platform/os/paths.h"
#include "shared/config/config_file.h"
#include "shared/config/secret.h"
#include "shared/db/error.h"
#include "shared/db/transaction.h"

namespace fs = std::filesystem;
using namespace vexo::db;

namespace {

struct Options {
  QString path, server, owner, stationUser, config;
  QString sysdbaFile = QStringLiteral("/etc/firebird/3.0/SYSDBA.password");
  bool force = false;
  bool upgrade = false;
  bool compact = false;
};

const vexo::os::CommandLineRules kRules{
    .program = "vexo-createdb",
    .usage =
        "vexo-createdb [--force] [--owner NOME] CAMINHO\n"
        "       vexo-createdb --server SERVIDOR CAMINHO\n"
        "       vexo-createdb --upgrade [--server SERVIDOR] CAMINHO\n"
        "       vexo-createdb --compact [--server SERVIDOR] CAMINHO\n"
        "       vexo-createdb [--force] --station-user NOME --config ARQUIVO [--sysdba-file ARQUIVO] CAMINHO\n"
        "\n"
        "Cria o banco de dados do posto em CAMINHO (um arquivo novo, com o motor embutido), ou no servidor\n"
        "Firebird SERVIDOR (o login vem de ISC_USER e ISC_PASSWORD).\n"
        "  --force               substitui um arquivo que já existe\n"
        "  --owner NOME          o dono do banco (padrão SYSDBA)\n"
        "  --station-user NOME   cria no servidor desta máquina o usuário NOME, com uma senha nova, dono do\n"
        "                        banco, e grava o caminho e esse login no arquivo de configuração ARQUIVO\n"
        "                        (VexoPostoConfig.ini), cuja chave fica ao lado; os dois são do grupo vexoposto\n"
        "  --sysdba-file ARQUIVO o login do SYSDBA (padrão /etc/firebird/3.0/SYSDBA.password)\n"
        "  --upgrade             acrescenta a um banco existente o que as versões novas dos programas leem\n"
        "  --compact             junta os resumos diários do monitor web\n"
        "  --help                mostra este uso\n",
    .flags = {"--force", "--upgrade", "--compact"},
    .values = {"--server", "--owner", "--station-user"},
    .pathValues = {"--config", "--sysdba-file"},
    .maxOperands = 1};

[[noreturn]] void usage(const char* message) { vexo::os::refuseCommandLine(kRules, message); }

Options parse(int argc, char** argv) {
  const vexo::os::CommandLine line = vexo::os::parseCommandLine(kRules, argc, argv);
  auto text = [&](const char* option) { return QString::fromLocal8Bit(line.value(option)); };
  Options o;
  o.force = line.has("--force");
  o.upgrade = line.has("--upgrade");
  o.compact = line.has("--compact");
  o.server = text("--server");
  o.owner = text("--owner");
  o.stationUser = text("--station-user");
  o.config = text("--config");
  if (line.has("--sysdba-file")) o.sysdbaFile = text("--sysdba-file");
  if (line.operands().empty()) usage("falta o caminho do banco de dados");
  o.path = QString::fromLocal8Bit(line.operands().front());
  if (o.stationUser.isEmpty() != o.config.isEmpty()) usage("--station-user e --config vão juntos");
  if (!o.stationUser.isEmpty() && !o.server.isEmpty()) usage("--station-user prepara o servidor desta máquina");
  if ((o.upgrade || o.compact) && (o.force || !o.stationUser.isEmpty()))
    usage("--upgrade e --compact só mudam um banco que já existe");
  if (o.upgrade && o.compact) usage("--upgrade ou --compact, um de cada vez");
  return o;
}

// A database user name becomes part of a statement, so it must be a plain
// identifier.
bool isUserName(const QString& name) {
  static const QRegularExpression form(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
  return form.match(name).hasMatch();
}

QString environment(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// SYSDBA's login: the environment first, then the package's password file
// (a shell fragment with ISC_USER= and ISC_PASSWORD= lines).
std::optional<std::pair<QString, QString>> sysdbaLogin(const QString& file) {
  if (!environment("ISC_PASSWORD").isEmpty())
    return std::pair{environment("ISC_USER").isEmpty() ? QStringLiteral("SYSDBA") : environment("ISC_USER"),
                     environment("ISC_PASSWORD")};
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QString user = QStringLiteral("SYSDBA"), password;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
    QString l = line.trimmed();
    auto valueOf = [&](const char* key) {
      QString v = l.mid(qsizetype(std::strlen(key))).trimmed();
      if (v.size() >= 2 && (v.startsWith(u'"') || v.startsWith(u'\''))) v = v.mid(1, v.size() - 2);
      return v;
    };
    if (l.startsWith(u"ISC_USER=")) user = valueOf("ISC_USER=");
    if (l.startsWith(u"ISC_PASSWORD=")) password = valueOf("ISC_PASSWORD=");
  }
  if (password.isEmpty()) return std::nullopt;
  return std::pair{user, password};
}

QString generatePassword() {
  static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  std::random_device random;
  std::uniform_int_distribution<int> pick(0, int(sizeof alphabet) - 2);
  QString password;
  for (int i = 0; i < 20; ++i) password += QLatin1Char(alphabet[pick(random)]);
  return password;
}

// The local server runs as the user "firebird"; when we run as root the new
// file is handed to it, as the programs reach the file through the server.
void handToServer(const fs::path& file) {
  if (::geteuid() != 0) {
    std::cerr << "aviso: o usuário do servidor de banco de dados (firebird) precisa poder ler e gravar "
              << file.string() << "\n";
    return;
  }
  if (const passwd* firebird = ::getpwnam("firebird")) {
    if (::chown(file.c_str(), firebird->pw_uid, firebird->pw_gid) != 0)
      std::cerr << "aviso: não foi possível dar " << file.string() << " ao usuário firebird: " << std::strerror(errno)
                << "\n";
    fs::permissions(file,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
  }
}

void createStationUser(const Options& o, const QString& password) {
  auto login = sysdbaLogin(o.sysdbaFile);
  if (!login) throw DbError(QStringLiteral("sem o login do SYSDBA: defina ISC_PASSWORD ou use --sysdba-file"));
  ConnectionParams server;
  server.databasePath = o.path;
  server.user = login->first;
  server.password = login->second;
  Attachment attachment = Attachment::connect(server);
  Transaction transaction(attachment);
  // Neither name nor password can be a parameter here: the name is checked
  // as an identifier and the password is our own letters and digits.
  transaction.executeDdl(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2'").arg(o.stationUser, password));
  transaction.commit();
}

void writeConfiguration(const Options& o, const QString& password) {
  const std::string group = vexo::os::stationGroup();
  if (!::getgrnam(group.c_str()))
    std::cerr << "aviso: não existe o grupo " << group << " (o pacote ou scripts/install-deps o cria); o arquivo de "
              << "configuração e a sua chave ficam com o seu próprio grupo\n";
  vexo::os::IniProfile ini(o.config.toStdString(), vexo::stationFileAccess());
  ini.writeString("IBDB", "IbDBPath", o.path.toStdString());
  ini.writeBool("IBDB", "ConexaoRemota", false);
  ini.writeString("IBDB", "UserName", o.stationUser.toStdString());
  ini.writeString("IBDB", "Password", vexo::config::protectSecret(password, ini.path()).toStdString());
  // The other keys of [IBDB] that the programs write, so that one that may
  // not change the file (the web monitor's service) finds none missing.
  static const vexo::ProgramProfile everyProgram{.configKeys = vexo::ConfigKeySet::Web};
  ini.addMissing(vexo::defaultEntries(everyProgram));
}

void progress(int done, int total) {
  static const bool terminal = ::isatty(STDERR_FILENO);
  if (terminal && done < total && done % 10 == 0)
    std::cerr << "\rcriando o banco de dados do posto: " << done << "/" << total << std::flush;
  if (done == total)
    std::cerr << (terminal ? "\r" : "") << "criando o banco de dados do posto: " << total << " comandos executados\n";
}

// PATH on --server HOST with the login of the environment; PATH alone
// without --server.
ConnectionParams remoteParams(const Options& o) {
  ConnectionParams params;
  params.databasePath = o.path;
  if (o.server.isEmpty()) return params;
  params.serverName = o.server;
  params.remote = true;
  params.user = environment("ISC_USER").isEmpty() ? QStringLiteral("SYSDBA") : environment("ISC_USER");
  params.password = environment("ISC_PASSWORD");
  return params;
}

// The daily summaries the web monitor reads.
void upgradeSummaries(const Attachment& attachment) {
  switch (addSummaries(attachment)) {
    case SummariesChange::Added:
      std::cerr << "resumos diários acrescentados e preenchidos\n";
      break;
    case SummariesChange::Rebuilt:
      std::cerr << "resumos diários da forma anterior refeitos e preenchidos\n";
      break;
    case SummariesChange::None:
      std::cerr << "resumos diários: já existem\n";
      break;
  }
}

// An existing database, on the server or opened here.
Attachment connectExisting(const Options& o) {
  ConnectionParams params = remoteParams(o);
  if (o.server.isEmpty()) {
    params.embedded = true;
    params.user = o.owner.isEmpty() ? QStringLiteral("SYSDBA") : o.owner.toUpper();
    if (!isUserName(params.user)) usage("o dono é um nome simples (letras, algarismos, _)");
  }
  return Attachment::connect(params);
}

int compact(const Options& o) {
  Attachment attachment = connectExisting(o);
  const CompactReport report = compactSummaries(attachment);
  attachment.close();
  std::cerr << "resumos diários: " << report.days << " dia(s) juntado(s)";
  if (report.skipped) std::cerr << ", " << report.skipped << " presos por outra junção (execute de novo)";
  std::cerr << "\n";
  std::cout << o.path.toStdString() << "\n";
  return 0;
}

int upgrade(const Options& o) {
  Attachment attachment = connectExisting(o);
  UniqueKeysReport keys = addUniqueKeys(attachment);
  std::cerr << describe(keys).toStdString();
  upgradeSummaries(attachment);
  if (addIslandReservations(attachment)) std::cerr << "reservas da ilha acrescentadas\n";
  else if (addCancelledCouponColumn(attachment)) std::cerr << "reservas da ilha: CUPOM_CANCELADO acrescentada\n";
  else std::cerr << "reservas da ilha: já existem\n";
  const QStringList identity = addPrinterIdentity(attachment);
  if (identity.isEmpty()) std::cerr << "cupons da ilha: já existem\n";
  else std::cerr << "cupons da ilha acrescentados: " << identity.join(", ").toStdString() << "\n";
  std::cerr << (addNoteUnits(attachment) ? "unidades das notas de saída acrescentadas\n"
                                         : "unidades das notas de saída: já existem\n");
  const QStringList indexes = addLaterIndexes(attachment);
  if (indexes.isEmpty()) std::cerr << "índices: já existem\n";
  else std::cerr << "índices acrescentados: " << indexes.join(", ").toStdString() << "\n";
  const QStringList cfops = addLaterCfopCodes(attachment);
  if (cfops.isEmpty()) std::cerr << "códigos CFOP de compra de outro estado: já existem\n";
  else std::cerr << "códigos CFOP de compra de outro estado acrescentados: " << cfops.join(", ").toStdString() << "\n";
  const StatisticsReport statistics = recomputeIndexStatistics(attachment);
  std::cerr << "estatísticas dos índices recalculadas: " << statistics.indexes << " índice(s) em "
            << statistics.milliseconds << " ms\n";
  attachment.close();
  std::cout << o.path.toStdString() << "\n";
  return keys.refused.empty() ? 0 : 1;
}

int run(const Options& o) {
  if (o.upgrade) return upgrade(o);
  if (o.compact) return compact(o);
  ConnectionParams params = remoteParams(o);
  if (o.server.isEmpty()) {
    params.embedded = true;
    params.user = !o.stationUser.isEmpty() ? o.stationUser.toUpper()
                  : !o.owner.isEmpty()     ? o.owner.toUpper()
                                           : QStringLiteral("SYSDBA");
    if (!isUserName(params.user)) usage("o dono ou o usuário do posto é um nome simples (letras, algarismos, _)");
    fs::path file = o.path.toStdString();
    if (fs::exists(file)) {
      if (!o.force) {
        std::cerr << "vexo-createdb: " << file.string() << " já existe (use --force para substituí-lo)\n";
        return 1;
      }
      fs::remove(file);
    }
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
  }
  createStationDatabase(params, {}, progress);
  if (params.embedded) handToServer(o.path.toStdString());
  if (!o.stationUser.isEmpty()) {
    QString password = generatePassword();
    createStationUser(o, password);
    writeConfiguration(o, password);
    std::cerr << "usuário do banco " << o.stationUser.toUpper().toStdString() << " criado; o seu login está em "
              << o.config.toStdString() << "\n";
  }
  std::cout << o.path.toStdString() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse(argc, argv);  // before anything is made
  QCoreApplication app(argc, argv);
  try {
    int result = run(options);
    shutdownClient();
    return result;
  } catch (const std::exception& e) {
    std::cerr << "\nvexo-createdb: " << e.what() << "\n";
    shutdownClient();
    return 1;
  }
}
