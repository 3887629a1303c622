// The station guide (docs/station.md) followed on a scratch installation:
// the build installed into a prefix of its own, the guide's marked command
// blocks run as they stand (their system paths mapped onto scratch folders,
// and without sudo as root), then each installed program started the way
// its menu entry or its service starts it, on the station those commands
// made, without a display: the forecourt monitor records the fuelings of the
// concentrator simulator's customers and the island sells them, two
// cashiers of the station's group in turn on its one printer; the guide's
// backup is made, the database broken and restored, backed up and restored
// again.
#include <gtest/gtest.h>
#include <grp.h>
#include <httplib.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>
#include <memory>
#include <vector>

#include "db/testing/fresh_database.h"
#include "platform/os/ini_profile.h"
#include "shared/config/secret.h"
#include "shared/db/db.h"
#include "shared/testing/wait_for.h"

namespace vexo {
namespace {

using vexo::testing::waitFor;

// "<!-- e2e: NAME -->" before a ```sh fence marks a block the test runs.
struct GuideBlock {
  QString name;
  QString commands;
};

std::vector<GuideBlock> guideBlocks(const QString& guide) {
  QFile file(guide);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << guide.toStdString();
  static const QRegularExpression marked(QStringLiteral("<!-- e2e: ([a-z]+) -->\\n```sh\\n(.*?)```"),
                                         QRegularExpression::DotMatchesEverythingOption);
  std::vector<GuideBlock> blocks;
  for (const auto& match : marked.globalMatch(QString::fromUtf8(file.readAll())))
    blocks.push_back({match.captured(1), match.captured(2)});
  return blocks;
}

// A program line of a menu entry or a unit: "env A=1 B=2 /bin/x y" or
// "/bin/x y" with Environment= lines beside it.
struct Command {
  QStringList environment;  // NAME=VALUE
  QString program;
  QStringList arguments;
};

Command commandOf(QStringList words) {
  Command command;
  if (!words.isEmpty() && words.front() == "env") words.pop_front();
  while (!words.isEmpty() && words.front().contains('=')) command.environment << words.takeFirst();
  if (!words.isEmpty()) command.program = words.takeFirst();
  command.arguments = words;
  return command;
}

// The lines "Key=..." of an installed file, without the key.
QStringList valuesOf(const QString& file, const QString& key) {
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  QStringList values;
  for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
    if (line.startsWith(key + "=")) values << line.mid(key.size() + 1);
  return values;
}

// An installed program run as a process of its own.
class Started {
 public:
  Started(const Command& command, const QProcessEnvironment& base) {
    QProcessEnvironment env = base;
    for (const QString& pair : command.environment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    process_.setProcessEnvironment(env);
    process_.start(command.program, command.arguments);
    EXPECT_TRUE(process_.waitForStarted()) << command.program.toStdString();
  }
  ~Started() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished();
  }
  qint64 pid() const { return process_.processId(); }
  bool running() const { return process_.state() == QProcess::Running; }
  // Waits until what it wrote (both channels) holds Pattern.
  QRegularExpressionMatch waitForOutput(const QRegularExpression& pattern, int limitMs = 30000) {
    QRegularExpressionMatch match;
    waitFor(
        [&] {
          output_ += QString::fromUtf8(process_.readAllStandardOutput() + process_.readAllStandardError());
          match = pattern.match(output_);
          return match.hasMatch() || !running();
        },
        limitMs);
    return match;
  }
  const QString& output() {
    output_ += QString::fromUtf8(process_.readAllStandardOutput() + process_.readAllStandardError());
    return output_;
  }
  // SIGTERM, and the program ends by itself with status 0.
  ::testing::AssertionResult terminate() {
    ::kill(pid_t(pid()), SIGTERM);
    if (!process_.waitForFinished(30000)) return ::testing::AssertionFailure() << "still running after SIGTERM";
    if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0)
      return ::testing::AssertionFailure() << "exit code " << process_.exitCode() << "\n" << output().toStdString();
    return ::testing::AssertionSuccess();
  }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
  QString output_;
};

class StationGuide : public ::testing::Test {
 protected:
  void SetUp() override {
    VEXO_REQUIRE_SERVER();
    if (::geteuid() != 0 && QProcess::execute("sudo", {"-n", "true"}) != 0)
      GTEST_SKIP() << "the guide's commands need root or sudo without a password";
    ASSERT_TRUE(scratch.isValid());
    root = scratch.path();
    for (const char* folder : {"usr", "station", "databases", "backups", "sbin", "cron", "run", "c"})
      ASSERT_TRUE(QDir(root).mkpath(folder));
    // The database server's own user makes the restored file.
    ::chmod(root.toLocal8Bit(), 0755);
    ::chmod(path("databases").toLocal8Bit(), 0777);
    ::chmod(path("run").toLocal8Bit(), 0700);
    stationUser = QStringLiteral("GUIA_%1").arg(::getpid());
    database = path("databases") + "/posto.fdb";
  }
  void TearDown() override {
    if (stationUser.isEmpty() || !db::testing::serverLogin() || !QFile::exists(database)) return;
    try {
      db::Attachment admin = db::Attachment::connect(sysdba(database));
      db::Transaction tr(admin);
      tr.executeDdl("DROP USER " + stationUser);
      tr.commit();
      admin.close();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the station user stays on the server: " << e.what();
    }
  }

  QString path(const QString& folder) const { return root + "/" + folder; }
  QString prefix() const { return path("usr"); }

  db::ConnectionParams sysdba(const QString& file) const {
    db::ConnectionParams p;
    p.databasePath = file;
    p.user = db::testing::serverLogin()->user;
    p.password = db::testing::serverLogin()->password;
    return p;
  }

  // cmake --install into the scratch prefix, its menu entries and unit
  // pointing at the scratch station directory.
  void install() {
    QProcess cmake;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEXO_STATION_DIR", path("station"));
    cmake.setProcessEnvironment(env);
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", prefix()});
    ASSERT_TRUE(cmake.waitForFinished(300000));
    ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAll().toStdString();
  }

  // The guide's text with its system paths on the scratch folders.
  QString onScratch(QString commands) const {
    const std::vector<std::pair<QString, QString>> paths = {
        {"/var/lib/firebird/3.0/data/", path("databases") + "/"},
        {"/var/lib/vexo-posto", path("station")},
        {"/var/backups/vexo-posto", path("backups")},
        {"/usr/local/sbin/", path("sbin") + "/"},
        {"/etc/cron.d/", path("cron") + "/"},
        {"--station-user POSTO", "--station-user " + stationUser},
        // Customers who come often and fuel fast.
        {"customers_per_minute = 2\n",
         "customers_per_minute = 20\nflow_ml_per_second = 10000\npatience_seconds = 600\n"},
    };
    for (const auto& [from, to] : paths) commands.replace(from, to);
    if (::geteuid() == 0)
      commands.replace(QRegularExpression("(^|[ (|;&])sudo ", QRegularExpression::MultilineOption), "\\1");
    return commands;
  }

  // Runs the guide's blocks of that name, in order.
  void follow(const QString& name) {
    int ran = 0;
    for (const GuideBlock& block : guideBlocks(GUIDE_FILE)) {
      if (block.name != name) continue;
      const QString commands = onScratch(block.commands);
      for (const char* system : {"/var/lib/vexo-posto", "/var/lib/firebird/3.0/data", "/var/backups", "/etc/cron.d"})
        ASSERT_FALSE(commands.contains(system)) << "the test would touch " << system << ":\n" << commands.toStdString();
      QProcess shell;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("PATH", prefix() + "/bin:" + env.value("PATH"));
      shell.setProcessEnvironment(env);
      shell.setWorkingDirectory(root);
      shell.setProcessChannelMode(QProcess::MergedChannels);
      shell.start("bash", {"-euo", "pipefail", "-c", commands});
      ASSERT_TRUE(shell.waitForFinished(300000)) << commands.toStdString();
      ASSERT_EQ(shell.exitCode(), 0) << "the guide's block:\n"
                                     << block.commands.toStdString() << "\nsaid:\n"
                                     << shell.readAll().toStdString();
      ++ran;
    }
    ASSERT_GT(ran, 0) << "no block \"" << name.toStdString() << "\" in the guide";
  }

  // What every installed program gets beside its entry's own settings: no
  // display, its single-copy lock and "c:\" here.
  QProcessEnvironment programEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", path("run"));
    env.insert("VEXO_C_ROOT", path("c"));
    for (const char* name : {"VEXO_PROGRAM_DIR", "VEXO_WINDOWS_DIR", "VEXO_ECF_DIR"}) env.remove(name);
    return env;
  }

  Command menuEntry(const QString& id) const {
    const QStringList exec =
        valuesOf(prefix() + "/share/applications/vexo-posto-" + id + ".desktop", QStringLiteral("Exec"));
    EXPECT_EQ(exec.size(), 1);
    return commandOf(exec.value(0).split(' ', Qt::SkipEmptyParts));
  }

  // The web monitor's service: its Environment= lines and ExecStart, on a
  // free port rather than 1300.
  Command service() const {
    const QString unit = prefix() + "/lib/systemd/system/vexo-mirante.service";
    Command command = commandOf(valuesOf(unit, "ExecStart").value(0).split(' ', Qt::SkipEmptyParts));
    // The folders systemd makes for the service are the test's own here.
    for (const QString& pair : valuesOf(unit, "Environment"))
      if (!pair.startsWith("HOME=") && !pair.startsWith("XDG_RUNTIME_DIR=")) command.environment << pair;
    const qsizetype port = command.arguments.indexOf("--port");
    EXPECT_GE(port, 0);
    if (port >= 0) command.arguments[port + 1] = "0";
    return command;
  }

  // Whether the process is attached to the station database as its user.
  bool attachedAsStationUser(db::Attachment& station, qint64 pid) {
    db::Transaction tr(station);
    const int n = tr.scalar("select count(*) from MON$ATTACHMENTS where MON$REMOTE_PID = :pid and MON$USER = :user",
                            {{"pid", pid}, {"user", stationUser}})
                      .toInt();
    tr.commit();
    return n > 0;
  }
  int count(db::Attachment& station, const QString& table) {
    db::Transaction tr(station);
    const int n = tr.scalar("select count(*) from " + table).toInt();
    tr.commit();
    return n;
  }

  // A shell command as root (through sudo when the test is not root).
  void asRoot(const QString& command) {
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    if (::geteuid() == 0) shell.start("sh", {"-c", command});
    else shell.start("sudo", {"-n", "sh", "-c", command});
    ASSERT_TRUE(shell.waitForFinished(60000));
    ASSERT_EQ(shell.exitCode(), 0) << command.toStdString() << ":\n" << shell.readAll().toStdString();
  }

  // A cashier of the station: as root, a user of its own in the station's
  // group, whose umask shares nothing; else the test's own user.
  struct Cashier {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    QString home;
  };
  Cashier cashier() {
    Cashier c;
    const group* station = ::getgrnam("vexoposto");
    if (::geteuid() != 0 || !station) return c;
    for (c.uid = 64000 + uid_t(cashiers_++); ::getpwuid(c.uid) || ::getgrgid(gid_t(c.uid)); c.uid += 10) {
    }
    c.gid = gid_t(c.uid);
    c.home = path(QStringLiteral("caixa-%1").arg(c.uid));
    EXPECT_TRUE(QDir().mkpath(c.home + "/run"));
    for (const QString& folder : {c.home, c.home + "/run"}) {
      EXPECT_EQ(::chown(folder.toLocal8Bit(), c.uid, c.gid), 0);
      ::chmod(folder.toLocal8Bit(), 0700);
    }
    stationGid_ = station->gr_gid;
    return c;
  }
  // The island's program run by keys as that cashier.
  std::unique_ptr<Started> sell(const Cashier& c, const QStringList& arguments) {
    QProcessEnvironment env = programEnvironment();
    env.insert("VEXO_PROGRAM_DIR", path("station"));
    env.insert("VEXO_WINDOWS_DIR", path("station"));
    if (c.home.isEmpty()) return std::make_unique<Started>(Command{{}, ISLAND_SALE_RUN, arguments}, env);
    env.insert("HOME", c.home);
    env.insert("XDG_RUNTIME_DIR", c.home + "/run");
    env.insert("VEXO_C_ROOT", c.home + "/c");
    const QStringList asCashier = {"--reuid",  QString::number(c.uid),          "--regid",      QString::number(c.gid),
                                   "--groups", QString::number(stationGid_),    "--",           "sh",
                                   "-c",       "umask 077; exec \"$0\" \"$@\"", ISLAND_SALE_RUN};
    return std::make_unique<Started>(Command{{}, "setpriv", asCashier + arguments}, env);
  }
  // What the programs made in the station directory is the group's to read
  // and write, whoever made it.
  void expectSharedWithTheGroup() {
    if (!stationGid_) return;
    QStringList made = {path("station") + "/ECF"};
    for (const QString& log : QDir(path("station")).entryList({"*.log"}, QDir::Files))
      made << path("station") + "/" + log;
    for (const QString& file : QDir(path("station") + "/ECF").entryList(QDir::Files | QDir::Hidden))
      made << path("station") + "/ECF/" + file;
    EXPECT_GE(made.size(), 3) << made.join(' ').toStdString();
    for (const QString& file : made) {
      struct stat st {};
      ASSERT_EQ(::stat(file.toLocal8Bit(), &st), 0) << file.toStdString();
      EXPECT_EQ(st.st_gid, stationGid_) << file.toStdString();
      EXPECT_EQ(st.st_mode & 0660, 0660u) << file.toStdString();
      if (S_ISDIR(st.st_mode)) {
        EXPECT_EQ(st.st_mode & 02070, 02070u) << file.toStdString();
      }
    }
  }

  int cashiers_ = 0;
  gid_t stationGid_ = 0;
  QTemporaryDir scratch{QDir::tempPath() + "/vexo-guide-XXXXXX"};
  QString root, stationUser, database;
};

TEST_F(StationGuide, MakesAStationWhoseInstalledProgramsRecordAndSellAFueling) {
  ASSERT_NO_FATAL_FAILURE(install());
  for (const char* program : {"Retaguarda", "Monitoria", "Ilha", "Mirante_A", "vexo-createdb"})
    EXPECT_TRUE(QFileInfo(prefix() + "/bin/" + program).isExecutable()) << program;
  for (const char* tool : {"concentrator-sim", "gp2000-sim", "sintegra-bench"}) {
    EXPECT_FALSE(QFileInfo::exists(prefix() + "/bin/" + tool)) << tool << " is no command of a station";
    EXPECT_TRUE(QFileInfo(prefix() + "/lib/vexo-posto/" + tool).isExecutable()) << tool;
  }

  ASSERT_NO_FATAL_FAILURE(follow("setup"));
  // The configuration vexo-createdb wrote, the station group's only.
  const QString config = path("station") + "/VexoPostoConfig.ini";
  os::IniProfile ini(config.toStdString());
  EXPECT_EQ(ini.readString("IBDB", "IbDBPath", ""), database.toStdString());
  EXPECT_EQ(ini.readString("IBDB", "UserName", ""), stationUser.toStdString());
  // Every key the web monitor completes, so that its service, which may not
  // write the file, finds none missing.
  for (const char* key : {"SQLRole", "CharacterSet", "LoginPrompt", "IbServerName", "IbScriptPath"})
    EXPECT_TRUE(ini.keyExists("IBDB", key)) << key;
  if (const group* station = ::getgrnam("vexoposto")) {
    struct stat file {};
    ASSERT_EQ(::stat(config.toLocal8Bit(), &file), 0);
    EXPECT_EQ(file.st_gid, station->gr_gid);
    EXPECT_EQ(file.st_mode & 0777, 0660u);
  }

  db::Attachment station = db::Attachment::connect(sysdba(database));
  EXPECT_EQ(count(station, "SETORUSER where NOME = 'Maria Souza'"), 1) << "the inventory's responsible person";
  Started simulator({{},
                     prefix() + "/lib/vexo-posto/concentrator-sim",
                     {"--config", path("station") + "/concentrator.ini", "--port", "0"}},
                    programEnvironment());
  const QString simulatorPort =
      simulator.waitForOutput(QRegularExpression("atendendo em 127\\.0\\.0\\.1:(\\d+)")).captured(1);
  ASSERT_FALSE(simulatorPort.isEmpty()) << simulator.output().toStdString();

  QProcessEnvironment forecourt = programEnvironment();
  forecourt.insert("VEXO_ZELT_PORT", simulatorPort);
  Started monitoria(menuEntry("monitoria"), forecourt);
  Started retaguarda(menuEntry("retaguarda"), programEnvironment());
  auto island = std::make_unique<Started>(menuEntry("ilha"), programEnvironment());
  Started web(service(), programEnvironment());
  for (Started* program : {&monitoria, &retaguarda, island.get(), &web}) {
    const qint64 pid = program->pid();
    EXPECT_TRUE(waitFor([&] { return attachedAsStationUser(station, pid); }, 60000))
        << "connected with the guide's login:\n"
        << program->output().toStdString();
  }
  const QString webPort = web.waitForOutput(QRegularExpression("atendendo em http://[^:]+:(\\d+)/")).captured(1);
  ASSERT_FALSE(webPort.isEmpty()) << web.output().toStdString();
  httplib::Client browser("127.0.0.1", webPort.toInt());
  auto page = browser.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 303) << "the web monitor opens a session";

  ASSERT_TRUE(waitFor([&] { return count(station, "BICOENC_TEMP") >= 2; }, 180000))
      << "Monitoria records the customers' fuelings:\n"
      << monitoria.output().toStdString() << simulator.output().toStdString();
  EXPECT_TRUE(simulator.terminate());  // no customer after that one
  EXPECT_TRUE(monitoria.terminate());  // a fueling it holds is recorded before it ends
  const int fuelings = count(station, "BICOENC");
  ASSERT_EQ(count(station, "BICOENC_TEMP"), fuelings);

  // The island sells them: its program by keys, one order a fueling, on the
  // configuration, printer and cash session the guide set up; the first
  // cashier sells one, the second the others.
  EXPECT_TRUE(island->terminate());
  island.reset();
  const std::vector<Cashier> cashiers = {cashier(), cashier()};
  int sold = 0;
  for (std::size_t turn = 0; turn < cashiers.size(); ++turn) {
    auto sale = sell(cashiers[turn], turn == 0 ? QStringList{"ns", "1"} : QStringList{"ns"});
    ASSERT_TRUE(sale->process().waitForFinished(180000)) << sale->output().toStdString();
    EXPECT_EQ(sale->process().exitCode(), 0) << sale->output().toStdString();
    const int orders = int(sale->output().count(QRegularExpression("^vendido", QRegularExpression::MultilineOption)));
    EXPECT_EQ(orders, turn == 0 ? 1 : fuelings - 1) << sale->output().toStdString();
    sold += orders;
  }
  EXPECT_EQ(sold, fuelings);
  expectSharedWithTheGroup();
  EXPECT_EQ(count(station, "BICOENC_TEMP"), 0) << "every fueling sold";
  EXPECT_EQ(count(station, "PEDIDOS where MODELO_NF = '2D'"), fuelings);
  EXPECT_EQ(count(station, "CAIXAOPCL where STATE = 1"), 1);
  EXPECT_EQ(count(station, "PEDIDOS where COD_CAIXA_OP_CL = 2"), fuelings) << "in the session the guide opened";
  QFile roll(path("station") + "/ECF/bobina.txt");
  ASSERT_TRUE(roll.open(QIODevice::ReadOnly)) << "the emulated printer's roll in the station directory";
  EXPECT_EQ(QString::fromUtf8(roll.readAll()).count("001 1 Gasolina Comum"), fuelings);

  EXPECT_TRUE(retaguarda.terminate());
  EXPECT_TRUE(web.terminate());
  station.close();

  // The day's backup; the database broken and the copy restored in its
  // place, which the station's user opens; backed up again (the restored
  // database, not the broken one) and restored from that copy.
  ASSERT_NO_FATAL_FAILURE(follow("backup"));
  EXPECT_EQ(QDir(path("backups")).entryList({"posto-*.fbk"}, QDir::Files).size(), 1);
  ASSERT_NO_FATAL_FAILURE(asRoot("printf 'estragado' > '" + database + "'"));
  db::ConnectionParams restored = sysdba(database);
  restored.user = stationUser;
  restored.password =
      config::revealSecret(QString::fromStdString(ini.readString("IBDB", "Password", "")), config.toStdString())
          .value_or(QString());
  for (int round = 1; round <= 2; ++round) {
    ASSERT_NO_FATAL_FAILURE(follow("restore"));
    {
      db::Attachment copy = db::Attachment::connect(restored);
      EXPECT_EQ(count(copy, "PEDIDOS where MODELO_NF = '2D'"), fuelings) << "restore " << round;
      copy.close();
    }
    if (round == 1) {
      ASSERT_NO_FATAL_FAILURE(follow("backup"));
    }
  }
  EXPECT_EQ(QDir(path("databases")).entryList({"posto.fdb.anterior-*"}, QDir::Files).size(), 2)
      << "the broken database and the first restored one are kept aside";
}

// Runs a program to its end: its status and everything it wrote.
struct Ran {
  int status = -1;
  QString output;
};
Ran run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {}) {
  QProcess p;
  if (!env.isEmpty()) p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  if (!p.waitForFinished(600000)) return {-1, program + " did not end"};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}
QByteArray contentOf(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& file, const QByteArray& content) {
  QDir().mkpath(QFileInfo(file).path());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
  f.write(content);
}

// The Debian package of the installation: what it holds, the Debian packages
// it needs (named by Debian's own dpkg-shlibdeps), what lintian says of it (an
// error fails the test), and its life on a station: installed, upgraded by a
// newer build, purged. Where the machine is the test's own (CI, as root, with
// VEXO_PACKAGE_INSTALL=system) apt installs it on the machine, and where
// systemd runs the upgrade must restart the web monitor; elsewhere dpkg
// installs it into a scratch root, its maintainer scripts working there
// (DPKG_ROOT) so that the machine is left alone.
class StationPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(out.isValid());
    Ran cpack = run(CPACK_COMMAND, {"-G", "DEB", "--config", BUILD_DIR "/CPackConfig.cmake", "-B", out.path()});
    ASSERT_EQ(cpack.status, 0) << cpack.output.toStdString();
    const QStringList packages = QDir(out.path()).entryList({"vexo-posto_*.deb"}, QDir::Files);
    ASSERT_EQ(packages.size(), 1);
    deb = out.filePath(packages.front());
    version = field("Version");
  }

  QString field(const QString& name, const QString& package = {}) const {
    return run("dpkg-deb", {"-f", package.isEmpty() ? deb : package, name}).output.trimmed();
  }

  // The same package as a newer build: one version up.
  QString newerBuild() {
    const QString tree = out.filePath("newer"), newer = out.filePath("newer.deb");
    EXPECT_EQ(run("dpkg-deb", {"-R", deb, tree}).status, 0);
    QString control = QString::fromUtf8(contentOf(tree + "/DEBIAN/control"));
    control.replace("Version: " + version + "\n", "Version: " + version + "+1\n");
    writeFile(tree + "/DEBIAN/control", control.toUtf8());
    const Ran built = run("dpkg-deb", {"--root-owner-group", "-b", tree, newer});
    EXPECT_EQ(built.status, 0) << built.output.toStdString();
    return newer;
  }

  // As root, or through sudo; false when neither can be.
  bool asRoot(QString& program, QStringList& arguments) const {
    if (::geteuid() == 0) return true;
    if (run("sudo", {"-n", "true"}).status != 0) return false;
    arguments.prepend(program);
    arguments.prepend("-n");
    program = "sudo";
    return true;
  }

  void holdsTheInstallation();
  void passesLintian();
  void installsUpgradesAndPurgesKeepingTheOwnersFiles();

  QTemporaryDir out;
  QString deb, version;
};

// One package made, for all three (making it is the costly part).
TEST_F(StationPackage, HoldsTheInstallationPassesLintianAndUpgradesAStation) {
  holdsTheInstallation();
  passesLintian();
  installsUpgradesAndPurgesKeepingTheOwnersFiles();
}

void StationPackage::holdsTheInstallation() {
  EXPECT_TRUE(version.startsWith("1.0.0")) << version.toStdString();
  const QString depends = field("Depends");
  for (const char* needed : {"libqt6widgets6", "libqt6network6", "libfbclient2", "libmicrohttpd12", "libssl3",
                             "qt6-translations-l10n", "firebird3.0-utils", "init-system-helpers"})
    EXPECT_TRUE(depends.contains(needed)) << needed << " in: " << depends.toStdString();
  EXPECT_TRUE(field("Description").contains("\n O Vexo-Posto é o sistema")) << "an extended description";
  const QString files = run("dpkg-deb", {"-c", deb}).output;
  for (const char* file :
       {"./usr/lib/vexo-posto/Retaguarda", "./usr/lib/vexo-posto/libZelt32.so", "./usr/lib/vexo-posto/gp2000-sim",
        "./usr/lib/vexo-posto/station-directory", "./usr/bin/Ilha -> ../lib/vexo-posto/Ilha", "./usr/bin/vexo-createdb",
        "./usr/share/man/man1/Retaguarda.1.gz", "./usr/share/man/man1/vexo-createdb.1.gz",
        "./usr/share/applications/vexo-posto-monitoria.desktop", "./usr/lib/systemd/system/vexo-mirante.service",
        "./etc/logrotate.d/vexo-posto", "./usr/share/vexo-posto/translations/qtbase_pt_BR.qm",
        "./usr/share/doc/vexo-posto/station.md", "./usr/share/doc/vexo-posto/copyright",
        "./usr/share/doc/vexo-posto/changelog.gz"})
    EXPECT_TRUE(files.contains(file)) << file << " in:\n" << files.toStdString();
  for (const char* tool : {"./usr/bin/concentrator-sim", "./usr/bin/gp2000-sim", "./usr/bin/sintegra-bench"})
    EXPECT_FALSE(files.contains(tool)) << tool << ": no command of a station";
  QTemporaryDir unpacked;
  ASSERT_EQ(run("dpkg-deb", {"-x", deb, unpacked.path()}).status, 0);
  EXPECT_EQ(valuesOf(unpacked.filePath("usr/share/applications/vexo-posto-ilha.desktop"), "Exec"),
            QStringList{"/usr/bin/Ilha"});
  EXPECT_EQ(contentOf(unpacked.filePath("usr/lib/vexo-posto/station-directory")), "/var/lib/vexo-posto\n");
  const QString unit = unpacked.filePath("usr/lib/systemd/system/vexo-mirante.service");
  EXPECT_EQ(valuesOf(unit, "ExecStart"), QStringList{"/usr/bin/Mirante_A --port 1300"});
  EXPECT_EQ(valuesOf(unit, "User"), QStringList{"vexo-mirante"});
  if (QStandardPaths::findExecutable("systemd-analyze").isEmpty()) return;
  const Ran security = run("systemd-analyze", {"security", "--offline=yes", "--threshold=40", unit});
  EXPECT_EQ(security.status, 0) << "exposure at most 4,0:\n" << security.output.toStdString();
  std::cout << security.output.section('\n', -2).toStdString() << "\n";
}

// lintian, Debian's own check of a package: no error, and its warnings shown.
void StationPackage::passesLintian() {
  ASSERT_FALSE(QStandardPaths::findExecutable("lintian").isEmpty()) << "scripts/install-deps installs lintian";
  const Ran lintian = run("lintian", {"--fail-on", "error", "--tag-display-limit", "0", deb});
  std::cout << "lintian " << deb.toStdString() << ":\n" << lintian.output.toStdString() << "\n";
  EXPECT_EQ(lintian.status, 0) << lintian.output.toStdString();
  EXPECT_FALSE(lintian.output.contains(QRegularExpression("^E: ", QRegularExpression::MultilineOption)));
}

void StationPackage::installsUpgradesAndPurgesKeepingTheOwnersFiles() {
  const QString newer = newerBuild();
  const bool onTheMachine = qEnvironmentVariable("VEXO_PACKAGE_INSTALL") == "system" && ::geteuid() == 0;
  QTemporaryDir scratch;
  const QString root = onTheMachine ? QString() : scratch.path();
  const QString admin = root + "/var/lib/dpkg";
  auto dpkg = [&](QStringList arguments) {
    QString program = onTheMachine ? QStringLiteral("apt-get") : QStringLiteral("dpkg");
    if (!onTheMachine)
      arguments = QStringList{"--root=" + root, "--force-script-chrootless", "--force-depends"} + arguments;
    else arguments.prepend("-y");
    if (!asRoot(program, arguments)) return Ran{-2, "needs root or sudo"};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DEBIAN_FRONTEND", "noninteractive");
    return run(program, arguments, env);
  };
  if (!onTheMachine) {
    // An empty system: the package database and the files of users and groups.
    for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers", "etc"})
      ASSERT_TRUE(QDir(root).mkpath(folder));
    for (const auto& [file, content] :
         std::vector<std::pair<const char*, const char*>>{{"var/lib/dpkg/status", ""},
                                                          {"var/lib/dpkg/available", ""},
                                                          {"etc/passwd", "root:x:0:0:root:/root:/bin/sh\n"},
                                                          {"etc/group", "root:x:0:\n"},
                                                          {"etc/shadow", "root:*:20000:0:99999:7:::\n"},
                                                          {"etc/gshadow", "root:*::\n"}})
      ASSERT_NO_FATAL_FAILURE(writeFile(root + "/" + file, content));
    QFile::copy("/etc/login.defs", root + "/etc/login.defs");
  }
  const bool systemd = onTheMachine && QFileInfo::exists("/run/systemd/system");
  auto mainPid = [] { return run("systemctl", {"show", "-p", "MainPID", "--value", "vexo-mirante"}).output.trimmed(); };
  const QString wants = root + "/etc/systemd/system/multi-user.target.wants/vexo-mirante.service";
  const QString station = root + "/var/lib/vexo-posto";
  auto installed = [&] {  // empty when dpkg knows no such package
    const Ran query = run("dpkg-query", {"--admindir=" + admin, "-W", "-f=${Version}", "vexo-posto"});
    return query.status == 0 ? query.output.trimmed() : QString();
  };

  // Installed: the station's group and directory, the service's user, the
  // service enabled.
  Ran step = dpkg({onTheMachine ? "install" : "-i", deb});
  if (step.status == -2) GTEST_SKIP() << "installing a package needs root or sudo without a password";
  ASSERT_EQ(step.status, 0) << step.output.toStdString();
  EXPECT_EQ(installed(), version);
  EXPECT_TRUE(QFileInfo(wants).isSymLink()) << "enabled";
  const QString groups = QString::fromUtf8(contentOf(root + "/etc/group"));
  EXPECT_TRUE(
      groups.contains(QRegularExpression("^vexoposto:x:\\d+:(.*,)?vexo-mirante", QRegularExpression::MultilineOption)))
      << groups.toStdString();
  EXPECT_TRUE(contentOf(root + "/etc/passwd").contains("\nvexo-mirante:"));
  struct stat folder {};
  ASSERT_EQ(::stat(station.toLocal8Bit(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 02775u);

  // The owner's configuration, which nothing of the package touches.
  const QString config = station + "/VexoPostoConfig.ini", key = station + "/VexoPostoConfig.key";
  const bool owners = QFileInfo::exists(config);
  if (!owners) {
    ASSERT_NO_FATAL_FAILURE(writeFile(config, "[IBDB]\nUserName=POSTO\n[MIRANTE]\nNomePosto=Posto do Teste\n"));
    ASSERT_NO_FATAL_FAILURE(writeFile(key, "chave do posto\n"));
  }
  const QByteArray before = contentOf(config), keyBefore = contentOf(key);
  QString pidBefore;
  if (systemd) {
    EXPECT_EQ(run("systemctl", {"start", "vexo-mirante"}).status, 0);
    pidBefore = mainPid();
  }

  // Upgraded by the newer build: the service's program is the new one.
  step = dpkg({onTheMachine ? "install" : "-i", newer});
  ASSERT_EQ(step.status, 0) << step.output.toStdString();
  EXPECT_EQ(installed(), version + "+1");
  EXPECT_EQ(contentOf(config), before);
  EXPECT_EQ(contentOf(key), keyBefore);
  EXPECT_TRUE(QFileInfo(wants).isSymLink()) << "still enabled";
  if (systemd) {
    const QString pidAfter = mainPid();
    EXPECT_NE(pidAfter, pidBefore) << "restarted by the upgrade";
    EXPECT_NE(pidAfter, "0") << "running";
    EXPECT_FALSE(QFileInfo("/proc/" + pidAfter + "/exe").symLinkTarget().contains("deleted"));
  }

  // Purged: the programs and the service's links gone, the owner's files kept.
  step = dpkg({onTheMachine ? "purge" : "--purge", "vexo-posto"});
  ASSERT_EQ(step.status, 0) << step.output.toStdString();
  EXPECT_TRUE(installed().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(root + "/usr/lib/vexo-posto/Mirante_A"));
  EXPECT_FALSE(QFileInfo(wants).isSymLink()) << "no dangling link of the purged service";
  EXPECT_FALSE(QFileInfo::exists(root + "/var/log/vexo-mirante"));
  EXPECT_EQ(contentOf(config), before) << "the owner's configuration survives the purge";
  EXPECT_EQ(contentOf(key), keyBefore);
  if (onTheMachine && !owners) {
    QFile::remove(config);
    QFile::remove(key);
  }
}

}  // namespace
}  // namespace vexo
