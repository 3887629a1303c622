// The station guide (docs/station.md) followed on a scratch installation:
// the build installed into a prefix of its own, the guide's marked command
// blocks run as they stand (their system paths mapped onto scratch folders,
// and without sudo as root), then each installed program started the way
// its menu entry or its service starts it, on the station those commands
// made, without a display: the forecourt monitor records the fuelings of the
// concentrator simulator's customers and the island sells them; the guide's
// backup is made and restored.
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
#include <QTemporaryDir>
#include <QTest>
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
        {"IP=192.168.0.50", "IP=127.0.0.1"},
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
    command.environment = valuesOf(unit, "Environment");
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

  QTemporaryDir scratch{QDir::tempPath() + "/vexo-guide-XXXXXX"};
  QString root, stationUser, database;
};

TEST_F(StationGuide, MakesAStationWhoseInstalledProgramsRecordAndSellAFueling) {
  ASSERT_NO_FATAL_FAILURE(install());
  for (const char* program : {"Retaguarda", "Monitoria", "Ilha", "Mirante_A", "vexo-createdb", "concentrator-sim",
                              "gp2000-sim", "sintegra-bench"})
    EXPECT_TRUE(QFileInfo(prefix() + "/bin/" + program).isExecutable()) << program;

  ASSERT_NO_FATAL_FAILURE(follow("setup"));
  // The configuration vexo-createdb wrote, the station group's only.
  const QString config = path("station") + "/VexoPostoConfig.ini";
  os::IniProfile ini(config.toStdString());
  EXPECT_EQ(ini.readString("IBDB", "IbDBPath", ""), database.toStdString());
  EXPECT_EQ(ini.readString("IBDB", "UserName", ""), stationUser.toStdString());
  if (const group* station = ::getgrnam("vexoposto")) {
    struct stat file {};
    ASSERT_EQ(::stat(config.toLocal8Bit(), &file), 0);
    EXPECT_EQ(file.st_gid, station->gr_gid);
    EXPECT_EQ(file.st_mode & 0777, 0660u);
  }

  db::Attachment station = db::Attachment::connect(sysdba(database));
  Started simulator(
      {{}, prefix() + "/bin/concentrator-sim", {"--config", path("station") + "/concentrator.ini", "--port", "0"}},
      programEnvironment());
  const QString simulatorPort =
      simulator.waitForOutput(QRegularExpression("listening on 127\\.0\\.0\\.1:(\\d+)")).captured(1);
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

  ASSERT_TRUE(waitFor([&] { return count(station, "BICOENC_TEMP") >= 1; }, 120000))
      << "Monitoria records a customer's fueling:\n"
      << monitoria.output().toStdString() << simulator.output().toStdString();
  EXPECT_TRUE(simulator.terminate());  // no customer after that one
  EXPECT_TRUE(monitoria.terminate());  // a fueling it holds is recorded before it ends
  const int fuelings = count(station, "BICOENC");
  ASSERT_EQ(count(station, "BICOENC_TEMP"), fuelings);

  // The island sells them: its program by keys, one order a fueling, on the
  // configuration, printer and cash session the guide set up.
  EXPECT_TRUE(island->terminate());
  island.reset();
  QProcessEnvironment cashier = programEnvironment();
  cashier.insert("VEXO_PROGRAM_DIR", path("station"));
  cashier.insert("VEXO_WINDOWS_DIR", path("station"));
  Started sale({{}, ISLAND_SALE_RUN, {"ns"}}, cashier);
  ASSERT_TRUE(sale.process().waitForFinished(180000)) << sale.output().toStdString();
  EXPECT_EQ(sale.process().exitCode(), 0) << sale.output().toStdString();
  EXPECT_EQ(sale.output().count(QRegularExpression("^vendido", QRegularExpression::MultilineOption)), fuelings)
      << sale.output().toStdString();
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

  // The day's backup, restored into a new file the station's user opens.
  ASSERT_NO_FATAL_FAILURE(follow("backup"));
  EXPECT_EQ(QDir(path("backups")).entryList({"posto-*.fbk"}, QDir::Files).size(), 1);
  ASSERT_NO_FATAL_FAILURE(follow("restore"));
  db::ConnectionParams restored = sysdba(path("databases") + "/posto-restaurado.fdb");
  restored.user = stationUser;
  restored.password =
      config::revealSecret(QString::fromStdString(ini.readString("IBDB", "Password", "")), config.toStdString())
          .value_or(QString());
  {
    db::Attachment copy = db::Attachment::connect(restored);
    EXPECT_EQ(count(copy, "PEDIDOS where MODELO_NF = '2D'"), fuelings);
    copy.close();
  }
}

// The Debian package of the same installation, its dependencies named by
// Debian's own dpkg-shlibdeps.
TEST(StationPackage, HoldsTheInstallationAndNamesTheDebianPackagesItNeeds) {
  QTemporaryDir out;
  QProcess cpack;
  cpack.setProcessChannelMode(QProcess::MergedChannels);
  cpack.start(CPACK_COMMAND, {"-G", "DEB", "--config", BUILD_DIR "/CPackConfig.cmake", "-B", out.path()});
  ASSERT_TRUE(cpack.waitForFinished(600000));
  ASSERT_EQ(cpack.exitCode(), 0) << cpack.readAll().toStdString();
  const QStringList packages = QDir(out.path()).entryList({"vexo-posto_*.deb"}, QDir::Files);
  ASSERT_EQ(packages.size(), 1);
  const QString deb = out.filePath(packages.front());
  auto dpkgDeb = [&](const QStringList& arguments) {
    QProcess p;
    p.start("dpkg-deb", arguments + QStringList{deb});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  const QString depends = dpkgDeb({"-f"}).section("Depends:", 1).section('\n', 0, 0);
  for (const char* needed : {"libqt6widgets6", "libqt6network6", "libfbclient2", "libmicrohttpd12", "libssl3",
                             "qt6-translations-l10n", "firebird3.0-utils"})
    EXPECT_TRUE(depends.contains(needed)) << needed << " in: " << depends.toStdString();
  const QString files = dpkgDeb({"-c"});
  for (const char* file :
       {"./usr/lib/vexo-posto/Retaguarda", "./usr/lib/vexo-posto/libZelt32.so",
        "./usr/bin/Ilha -> ../lib/vexo-posto/Ilha", "./usr/bin/vexo-createdb",
        "./usr/share/applications/vexo-posto-monitoria.desktop", "./usr/lib/systemd/system/vexo-mirante.service",
        "./usr/share/vexo-posto/translations/qtbase_pt_BR.qm", "./usr/share/doc/vexo-posto/station.md"})
    EXPECT_TRUE(files.contains(file)) << file << " in:\n" << files.toStdString();
  QTemporaryDir unpacked;
  QProcess extract;
  extract.start("dpkg-deb", {"-x", deb, unpacked.path()});
  ASSERT_TRUE(extract.waitForFinished(60000));
  EXPECT_EQ(valuesOf(unpacked.filePath("usr/share/applications/vexo-posto-ilha.desktop"), "Exec"),
            QStringList{"env VEXO_PROGRAM_DIR=/var/lib/vexo-posto VEXO_WINDOWS_DIR=/var/lib/vexo-posto /usr/bin/Ilha"});
  EXPECT_EQ(valuesOf(unpacked.filePath("usr/lib/systemd/system/vexo-mirante.service"), "ExecStart"),
            QStringList{"/usr/bin/Mirante_A --port 1300"});
}

}  // namespace
}  // namespace vexo
