// The station's programs and tools answer their command line as Linux tools
// do: --help prints the usage and ends with 0; a wrong option, or a word
// starting with "-" where a path goes, is refused in Portuguese with 2, and
// nothing is made, neither where the tool runs nor in its program directory.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Case {
  const char* program;
  QStringList arguments;
  int status;
  const char* says;  // on stdout for 0, on stderr for 2
};

TEST(CommandLines, HelpAndRefusalsOfEveryProgramAndTool) {
  std::vector<Case> cases;
  for (const char* program : {"vexo-createdb", "sintegra-bench", "mirante-bench", "station-bench", "concentrator-sim",
                              "gp2000-sim", "Mirante_A", "Retaguarda", "Monitoria", "Ilha"}) {
    cases.push_back({program, {"--help"}, 0, "uso: "});
    cases.push_back({program, {"--nao-existe"}, 2, "opção desconhecida: --nao-existe"});
  }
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
      {"concentrator-sim", {"--port", "seis"}, 2, "levam números"},
      {"gp2000-sim", {"--dir", "-x"}, 2, "\"-x\" não é um caminho"},
      {"gp2000-sim", {"--link", "-x"}, 2, "\"-x\" não é um caminho"},
      {"gp2000-sim", {"--fault", "fumaca"}, 2, "defeito desconhecido: fumaca"},
      {"Mirante_A", {"--port", "x"}, 2, "a porta é um número de 0 a 65535"},
      {"Mirante_A", {"-x"}, 2, "opção desconhecida: -x"},
      {"Retaguarda", {"-x"}, 2, "opção desconhecida: -x"},
      {"Monitoria", {"ns", "ns"}, 2, "argumento a mais: ns"},
      {"Ilha", {"nada"}, 2, "argumento desconhecido: nada"},
      {"Ilha", {"-h"}, 0, "uso: Ilha [ns]"},
  };
  cases.insert(cases.end(), more.begin(), more.end());

  for (const Case& c : cases) {
    const std::string what = std::string(c.program) + " " + c.arguments.join(' ').toStdString();
    QTemporaryDir workDir, programDir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEXO_PROGRAM_DIR", programDir.path());
    env.insert("VEXO_WINDOWS_DIR", programDir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(workDir.path());
    run.start(QStringLiteral(PROGRAM_DIR "/") + c.program, c.arguments);
    ASSERT_TRUE(run.waitForFinished(60000)) << what;
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << what;
    EXPECT_EQ(run.exitCode(), c.status) << what << "\n" << out.toStdString() << err.toStdString();
    EXPECT_TRUE((c.status == 0 ? out : err).contains(QString::fromUtf8(c.says)))
        << what << "\n"
        << out.toStdString() << err.toStdString();
    if (c.status == 2) {
      EXPECT_TRUE(err.contains(QStringLiteral("Use \"%1 --help\" para ver o uso.").arg(c.program))) << what;
    }
    for (const QTemporaryDir* dir : {&workDir, &programDir})
      EXPECT_EQ(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
          << what << ": nothing made";
  }
}

}  // namespace
