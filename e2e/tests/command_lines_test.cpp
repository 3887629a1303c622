// The station's programs and tools answer their command line as Linux tools
// do: --help prints the usage and ends with 0; a wrong option, or a word
// starting with "-" where a path goes, is refused in Portuguese with 2, and
// nothing is made, neither where the tool runs nor in its program directory.
// All of it without a display: the desktop programs read their command line
// before they open one, and refuse Qt's own options like any other.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// One run of a program: the arguments it gets, the exit status it must end with, and a piece of
// text its output must contain.
struct Case {
  const char* program;
  QStringList arguments;
  int status;
  const char* says;  // on stdout for 0, on stderr for 2
};

// Each listed program and tool gets two cases of its own: --help must end with 0 and print the
// usage, and an unknown option must end with 2 and name that option.
TEST(CommandLines, HelpAndRefusalsOfEveryProgramAndTool) {
  std::vector<Case> cases;
  for (const char* program : {"vexo-createdb", "sintegra-bench", "mirante-bench", "station-bench", "concentrator-sim",
                              "gp2000-sim", "Mirante_A", "Retaguarda", "Monitoria", "Ilha"}) {
    cases.push_back({program, {"--help"}, 0, "uso: "});
    cases.push_back({program, {"--nao-existe"}, 2, "opção desconhecida: --nao-existe"});
  }
  // Cases for each tool's own checks. These cover words starting with "-" where a path or value
  // goes, values out of range or not whole, a missing path, and extra arguments. They also cover
  // Qt's own options such as -platform and -style, which the desktop programs refuse like any
  // unknown option.
  const std::vector<Case> more = {
      {"vexo-createdb", {"-h"}, 0, "uso: vexo-createdb"},
      {"vexo-createdb", {"-x"}, 2, "\"-x\" não é um caminho"},
      {"vexo-createdb", {"--station-user", "POSTO", "--config", "-x", "posto.fdb"}, 2, "\"-x\" não é um caminho"},
      {"vexo-createdb", {"a.fdb", "b.fdb"}, 2, "argumento a mais: b.fdb"},
      {"vexo-createdb", {}, 2, "falta o caminho do banco de dados"},
      {"sintegra-bench", {"--out", "-x"}, 2, "\"-x\" não é um caminho"},
      {"sintegra-bench", {"--fill", "-x"}, 2, "\"-x\" não é um caminho"},
      {"mirante-bench", {"--sessions"}, 2, "a opção --sessions precisa de um valor"},
      {"mirante-bench", {"--rounds", "muitas"}, 2, "--rounds leva um número"},
      {"station-bench", {"--days", "0"}, 2, "--days leva um número positivo"},
      {"concentrator-sim", {"--config", "-x"}, 2, "\"-x\" não é um caminho"},
      {"concentrator-sim", {"--port", "seis"}, 2, "--port leva um número inteiro de 0 a 65535: seis"},
      {"concentrator-sim", {"--port", "12abc"}, 2, "--port leva um número inteiro de 0 a 65535: 12abc"},
      {"concentrator-sim", {"--port", "70000"}, 2, "--port leva um número inteiro de 0 a 65535: 70000"},
      {"concentrator-sim", {"--port", "-1"}, 2, "--port leva um número inteiro de 0 a 65535: -1"},
      {"concentrator-sim", {"--customers-per-minute", "2.5"}, 2, "--customers-per-minute leva um número inteiro"},
      {"gp2000-sim", {"--dir", "-x"}, 2, "\"-x\" não é um caminho"},
      {"gp2000-sim", {"--link", "-x"}, 2, "\"-x\" não é um caminho"},
      {"gp2000-sim", {"--fault", "fumaca"}, 2, "defeito desconhecido: fumaca"},
      {"Mirante_A", {"--port", "x"}, 2, "a porta é um número de 0 a 65535"},
      {"Mirante_A", {"-x"}, 2, "opção desconhecida: -x"},
      {"Retaguarda", {"-x"}, 2, "opção desconhecida: -x"},
      {"Retaguarda", {"-platform", "offscreen"}, 2, "opção desconhecida: -platform"},
      {"Monitoria", {"-style", "fusion", "ns"}, 2, "opção desconhecida: -style"},
      {"Ilha", {"--reverse"}, 2, "opção desconhecida: --reverse"},
      {"Monitoria", {"ns", "ns"}, 2, "argumento a mais: ns"},
      {"Ilha", {"nada"}, 2, "argumento desconhecido: nada"},
      {"Ilha", {"-h"}, 0, "uso: Ilha [ns]"},
  };
  cases.insert(cases.end(), more.begin(), more.end());

  // Each case gets two fresh temporary directories, so the emptiness check at the end sees only
  // what this one run made.
  for (const Case& c : cases) {
    const std::string what = std::string(c.program) + " " + c.arguments.join(' ').toStdString();
    QTemporaryDir workDir, programDir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program directory and windows directory are pointed at the scratch directory, so any
    // logs or settings written there are caught by the emptiness check.
    env.insert("VEXO_PROGRAM_DIR", programDir.path());
    env.insert("VEXO_WINDOWS_DIR", programDir.path());
    // With no display variables, a program that tried to open a display before reading its command
    // line would fail some other way rather than print the expected usage or refusal.
    for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(display);
    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(workDir.path());
    // The built programs are run by path from PROGRAM_DIR, a string fixed at build time, inside
    // the scratch working directory.
    run.start(QStringLiteral(PROGRAM_DIR "/") + c.program, c.arguments);
    // A program that hangs, for instance waiting on a display or input, fails here after 60
    // seconds instead of stalling the suite.
    ASSERT_TRUE(run.waitForFinished(60000)) << what;
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << what;
    EXPECT_EQ(run.exitCode(), c.status) << what << "\n" << out.toStdString() << err.toStdString();
    // The expected text is looked for on stdout when the status is 0 and on stderr otherwise. For
    // example, station-bench with "--days 0" passes parsing but fails intOption's n < 1 check,
    // which writes "--days leva um número positivo" to stderr and ends with 2.
    EXPECT_TRUE((c.status == 0 ? out : err).contains(QString::fromUtf8(c.says)))
        << what << "\n"
        << out.toStdString() << err.toStdString();
    // Every refusal must also point to the program's --help, named by the program itself.
    if (c.status == 2) {
      EXPECT_TRUE(err.contains(QStringLiteral("Use \"%1 --help\" para ver o uso.").arg(c.program))) << what;
    }
    // Hidden entries are listed too, so a dotfile left behind counts as something made.
    for (const QTemporaryDir* dir : {&workDir, &programDir})
      EXPECT_EQ(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
          << what << ": nothing made";
  }
}

// gp2000-sim --link replaces only a link of a pseudo-terminal that an
// earlier run left (killed, say); a file of the user's there is refused and
// left as it was.
TEST(CommandLines, TheGp2000LinkReplacesOnlyItsOwn) {
  QTemporaryDir work;
  const QString foreign = work.filePath("notas.txt");
  {
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("do dono\n");
  }
  QProcess refused;
  // The --link target is an ordinary file holding the user's text, so the simulator must refuse
  // rather than replace it.
  refused.start(QStringLiteral(PROGRAM_DIR "/gp2000-sim"), {"--dir", work.filePath("ecf"), "--link", foreign});
  ASSERT_TRUE(refused.waitForFinished(60000));
  EXPECT_EQ(refused.exitCode(), 2);
  EXPECT_TRUE(
      QString::fromUtf8(refused.readAllStandardError()).contains("já existe e não é um link de pseudoterminal"));
  QFile kept(foreign);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("do dono\n")) << "never deleted";
  // The refusal comes before anything is made, so even the --dir directory does not exist
  // afterwards.
  EXPECT_FALSE(QFileInfo::exists(work.filePath("ecf"))) << "nothing made";

  const QString stale = work.filePath("gp2000");
  // A symlink into /dev/pts stands for what an earlier, killed run would have left behind.
  ASSERT_TRUE(QFile::link("/dev/pts/9999", stale));
  QProcess printer;
  printer.start(QStringLiteral(PROGRAM_DIR "/gp2000-sim"), {"--dir", work.filePath("ecf"), "--link", stale});
  // The simulator prints its pseudo-terminal's path as its first line. Waiting for output both
  // lets it start and yields that path.
  ASSERT_TRUE(printer.waitForReadyRead(60000)) << printer.readAllStandardError().toStdString();
  const QString port = QString::fromUtf8(printer.readLine()).trimmed();
  EXPECT_TRUE(port.startsWith("/dev/pts/")) << port.toStdString();
  EXPECT_EQ(QFileInfo(stale).symLinkTarget(), port) << "the stale link now names this run's port";
  // terminate sends SIGTERM, so the checks below expect the simulator to end with 0 and remove its
  // own link on that signal.
  printer.terminate();
  ASSERT_TRUE(printer.waitForFinished(30000));
  EXPECT_EQ(printer.exitCode(), 0);
  EXPECT_FALSE(QFileInfo(stale).isSymLink()) << "its own link goes when it stops";
}

// A second web monitor on a port another program listens on is refused,
// saying so in Portuguese, with its own exit status: never two servers
// sharing one port's requests.
TEST(CommandLines, TheWebMonitorRefusesAPortInUse) {
  // A socket bound to port 0 on loopback gets a free port chosen by the kernel, and getsockname
  // reads it back. That gives a port certain to be in use without fixing a number that might
  // clash.
  const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(taken, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(::listen(taken, 4), 0);
  ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const QString port = QString::number(ntohs(address.sin_port));

  QTemporaryDir programDir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VEXO_PROGRAM_DIR", programDir.path());
  QProcess second;
  second.setProcessEnvironment(env);
  // The web monitor is bound to the same address and port the socket above is listening on.
  second.start(QStringLiteral(PROGRAM_DIR "/Mirante_A"), {"--bind", "127.0.0.1", "--port", port});
  ASSERT_TRUE(second.waitForFinished(60000));
  const QString err = QString::fromUtf8(second.readAllStandardError());
  // Status 3 keeps a port already in use apart from status 2, the command-line refusal.
  EXPECT_EQ(second.exitCode(), 3) << err.toStdString();
  EXPECT_TRUE(err.contains("a porta " + port + " de 127.0.0.1 já está em uso")) << err.toStdString();
  ::close(taken);
}

}  // namespace
