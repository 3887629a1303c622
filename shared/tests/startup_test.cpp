// The desktop programs' start-up, with the connection and the server probe
// injected: second copy, splash, local-server warning and both failure paths.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>

#include "shared/app/startup.h"
#include "shared/config/secret.h"
#include "platform/testing/modal_watch.h"
#include "shared/log/audit_log.h"
#include "shared/testing/recording_prompt.h"
#include "shared/testing/test_program.h"
#include "shared/ui/qt_prompt.h"

using namespace vexo;
using namespace vexo::app;
using vexo::testing::testProgram;

namespace {

// A program's start-up with a database that connects (or not) as told.
struct FakeProgram {
  bool connects = true;      // connect succeeds
  bool answersAfter = true;  // and the database then answers
  bool serverRunning = true;
  int connectCalls = 0, settingsShown = 0, dataModules = 0;
  db::ConnectionParams params;
  QWidget* window = nullptr;

  StartupSteps steps(bool withSettings = true) {
    StartupSteps s;
    s.createDataModule = [this] { ++dataModules; };
    s.connect = [this](const db::ConnectionParams& p) {
      ++connectCalls;
      params = p;
      if (!connects) throw std::runtime_error("connection refused");
    };
    s.answers = [this] { return connectCalls > 0 && connects && answersAfter; };
    s.localServerRunning = [this] { return serverRunning; };
    if (withSettings) s.showSettings = [this] { ++settingsShown; };
    s.createMainWindow = [this] { return window = new QWidget; };
    return s;
  }
  ~FakeProgram() { delete window; }
};

class StartupTest : public ::testing::Test {
 protected:
  vexo::testing::ScratchProgramDir dir;
  vexo::testing::RecordingPrompt prompt;
  vexo::testing::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0))};
  QString instance = "startup-test-" + QString::number(QCoreApplication::applicationPid());

  QString log(const ProgramProfile& program = testProgram()) const {
    return dir.read(QFileInfo(auditLogPath(program)).fileName());
  }
  void writeIni(const QString& text) {
    QFile f(dir.text() + "/VexoPostoConfig.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }
};

TEST_F(StartupTest, ConnectsAndRunsTheStepsInOrder) {
  for (auto [arguments, shown] : {std::pair{QStringList{"Retaguarda"}, true},
                                  {QStringList{"Retaguarda", "NS"}, true},
                                  {QStringList{"Retaguarda", "ns"}, false}}) {
    FakeProgram program;
    Startup startup(testProgram(), arguments, program.steps(), instance);
    ASSERT_EQ(startup.run(), Startup::Outcome::Started);
    EXPECT_EQ(startup.splashShown(), shown) << arguments.join(' ').toStdString();
    EXPECT_EQ(startup.splashHistory(), QStringList({"Carregando programa de teste...", "Carregando Base de Dados...",
                                                    "Testando Base de Dados...", "Base de Dados OK :: Conectando...",
                                                    "Carregando Telas do Sistema...", "Finalizando..."}));
    EXPECT_EQ(startup.progress(), 100);
    EXPECT_EQ(program.dataModules, 1);
    EXPECT_EQ(startup.mainWindow(), program.window);
    EXPECT_EQ(QApplication::applicationDisplayName(), "Vexo-Posto :: Teste");
    EXPECT_TRUE(prompt.boxes.empty());
    // Only the back office's keys were written (the test program's): a local
    // database beside the program.
    EXPECT_FALSE(program.params.remote);
    EXPECT_EQ(program.params.databasePath, dir.text() + "/Banco/VexoPosto.IB");
    EXPECT_EQ(program.params.user, "SYSDBA");
    EXPECT_EQ(program.params.password, "bluefinch");
  }
}

TEST_F(StartupTest, SecondCopyIsRefusedBeforeAnyWindow) {
  FakeProgram first, second;
  Startup running(testProgram(), {"Retaguarda", "ns"}, first.steps(), instance);
  ASSERT_EQ(running.run(), Startup::Outcome::Started);

  Startup again(testProgram(), {"Retaguarda"}, second.steps(), instance);
  EXPECT_EQ(again.run(), Startup::Outcome::SecondCopy);
  EXPECT_EQ(second.dataModules, 0);
  EXPECT_EQ(second.window, nullptr);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Atenção!");
  EXPECT_EQ(prompt.boxes[0].text, "Quorvel Software\nO Aplicativo Vexo-Teste já está sendo executado.\nVerifique!");
  EXPECT_TRUE(
      log().endsWith("16/12/2026 10:00:00 - Erro :: Tentativa de Abertura de mais de uma Instância "
                     "\"Vexo-Teste\".\n                  - Msg  :: O Aplicativo Vexo-Teste já está sendo "
                     "executado.\n"))
      << log().toStdString();
}

TEST_F(StartupTest, RemoteDatabaseAndMissingLocalServer) {
  writeIni("[IBDB]\nConexaoRemota=1\nIbServerName=servidor\nIbDBPath=/dados/posto.ib\n");
  FakeProgram remote;
  remote.serverRunning = false;
  Startup first(testProgram(), {"Retaguarda", "ns"}, remote.steps(), instance);
  ASSERT_EQ(first.run(), Startup::Outcome::Started);
  EXPECT_TRUE(prompt.boxes.empty()) << "a remote database needs no local server";
  EXPECT_EQ(db::databaseName(remote.params), "servidor:/dados/posto.ib");
}

TEST_F(StartupTest, LocalServerMissingWarnsAndStillConnects) {
  FakeProgram program;
  program.serverRunning = false;
  Startup startup(testProgram(), {"Retaguarda", "ns"}, program.steps(), instance);
  EXPECT_EQ(startup.run(), Startup::Outcome::Started);
  EXPECT_EQ(program.connectCalls, 1);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Atenção");
  EXPECT_EQ(prompt.boxes[0].text,
            "Servidor de banco de dados local indisponível\nVerifique o IBGuard ou IBServer e tente novamente...");
  EXPECT_TRUE(log().contains(" - Erro :: Servidor de banco de dados local indisponível\n"));
}

TEST_F(StartupTest, ConnectionFailurePathsLogAskAndOfferTheSettings) {
  struct Case {
    const char* name;
    bool connects, answers;
    ui::Answer answer;
    bool withSettings;
    QString erro, msg, question;
    QString cause;  // the failed step's own text, on a line of its own
    bool splashError;
    int settings;
  };
  const QString tail =
      "\nEste programa não funcionará corretamente e por isso será fechado.\n\nDeseja Verificar as Configurações?";
  const Case cases[] = {
      {"no answer, No", true, false, ui::Answer::No, true,
       "Erro :: Problemas ao tentar acessar a Base de Dados do Interbase",
       "Msg  :: Erro ao tentar acessar a Base de Dados, este aplicativo não funcionará corretamente.",
       "Erro ao tentar acessar a Base de Dados." + tail, "", true, 0},
      {"no answer, Yes", true, false, ui::Answer::Yes, true,
       "Erro :: Problemas ao tentar acessar a Base de Dados do Interbase",
       "Msg  :: Erro ao tentar acessar a Base de Dados, este aplicativo não funcionará corretamente.",
       "Erro ao tentar acessar a Base de Dados." + tail, "", true, 1},
      {"step failed, Yes", false, false, ui::Answer::Yes, true,
       "Erro :: Problemas ao tentar acessar Base de Dados do Interbase",
       "Msg  :: Erro ao tentar acessar Base de Dados. Verifique sua configuração.",
       "Erro ao tentar acessar Base de Dados." + tail, "connection refused", false, 1},
      {"no settings window (the monitor)", false, false, ui::Answer::Yes, false,
       "Erro :: Problemas ao tentar acessar Base de Dados do Interbase",
       "Msg  :: Erro ao tentar acessar Base de Dados. Verifique sua configuração.",
       "Erro ao tentar acessar Base de Dados." + tail, "connection refused", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompt.boxes.clear();
    prompt.answers = {c.answer};
    FakeProgram program;
    program.connects = c.connects;
    program.answersAfter = c.answers;
    Startup startup(testProgram(), {"Retaguarda", "ns"}, program.steps(c.withSettings), instance);
    EXPECT_EQ(startup.run(), Startup::Outcome::ConnectionFailed);
    EXPECT_EQ(program.window, nullptr) << "no main window";
    EXPECT_EQ(program.settingsShown, c.settings);
    EXPECT_EQ(startup.splashHistory().contains("<< Erro :: Conexão com Base de Dados >>"), c.splashError);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_TRUE(prompt.boxes[0].question);
    EXPECT_EQ(prompt.boxes[0].title, "Atenção");
    EXPECT_EQ(prompt.boxes[0].text, c.question);
    const QString causeLine = c.cause.isEmpty() ? "" : "                  - Causa:: " + c.cause + "\n";
    EXPECT_TRUE(log().endsWith(c.erro + "\n                  - " + c.msg + "\n" + causeLine)) << log().toStdString();
  }
  // The question's default is No: an unanswered box ends without the settings.
  FakeProgram unanswered;
  unanswered.connects = false;
  Startup startup(testProgram(), {"Retaguarda", "ns"}, unanswered.steps(), instance);
  EXPECT_EQ(startup.run(), Startup::Outcome::ConnectionFailed);
  EXPECT_EQ(unanswered.settingsShown, 0);
}

TEST_F(StartupTest, UnreadablePasswordIsAFailedStepAndNeverLogged) {
  writeIni("[IBDB]\nPassword=enc1:bm90LWEtc2VhbGVkLXZhbHVl\n");
  FakeProgram program;
  Startup startup(testProgram(), {"Retaguarda", "ns"}, program.steps(), instance);
  EXPECT_EQ(startup.run(), Startup::Outcome::ConnectionFailed);
  EXPECT_EQ(program.connectCalls, 0);
  EXPECT_TRUE(log().contains("Erro :: Problemas ao tentar acessar Base de Dados do Interbase"));
  EXPECT_TRUE(log().contains("Causa:: stored password unreadable"));
  EXPECT_FALSE(log().contains("enc1:")) << "the stored password stays out of the log";
}

// With the server away at the start, each box that says so goes by itself
// once the server is back, and the start goes on: the local server's
// warning once it runs, the failure's question once the database answers.
TEST_F(StartupTest, BoxesOfAnAwayServerCloseOnceItIsBackAndTheStartGoesOn) {
  ui::QtPrompt boxes;  // real boxes, which the cashier would see
  ui::setPrompt(&boxes);
  FakeProgram program;
  program.serverRunning = false;
  program.answersAfter = false;
  QStringList shown;
  int connectsWhileAsked = 0;
  vexo::testing::ModalWatch watch([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return;
    if (shown.isEmpty() || shown.back() != box->text()) {
      shown << box->text();
      connectsWhileAsked = program.connectCalls;
    }
    if (box->text().startsWith("Servidor de banco de dados local indisponível")) program.serverRunning = true;
    // Back only after the box has tried again in vain: it stays meanwhile.
    else if (program.connectCalls > connectsWhileAsked) program.answersAfter = true;
  });
  Startup startup(testProgram(), {"Retaguarda", "ns"}, program.steps(), instance);
  const auto outcome = startup.run();
  watch.stop();
  ui::setPrompt(&prompt);
  EXPECT_EQ(outcome, Startup::Outcome::Started);
  ASSERT_EQ(shown.size(), 2) << shown.join(" | ").toStdString();
  EXPECT_TRUE(shown[0].startsWith("Servidor de banco de dados local indisponível"));
  EXPECT_TRUE(shown[1].startsWith("Erro ao tentar acessar a Base de Dados."));
  EXPECT_EQ(program.connectCalls, 2) << "the first try and one in vain under the box";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(startup.mainWindow(), program.window);
  EXPECT_EQ(program.settingsShown, 0);
  EXPECT_TRUE(log().contains(" - Base de Dados disponível novamente :: Conectado\n")) << log().toStdString();

  // A failure that the server's return does not mend keeps its question.
  ui::setPrompt(&boxes);
  FakeProgram refused;
  refused.connects = false;  // not a lost connection: a refused login, a wrong path
  bool asked = false;
  vexo::testing::ModalWatch answer([&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      asked = true;
      box->button(QMessageBox::No)->click();
    }
  });
  Startup failing(testProgram(), {"Retaguarda", "ns"}, refused.steps(), instance + "-2");
  EXPECT_EQ(failing.run(), Startup::Outcome::ConnectionFailed);
  answer.stop();
  ui::setPrompt(&prompt);
  EXPECT_TRUE(asked);
  EXPECT_EQ(refused.connectCalls, 1) << "not tried again under its box";
}

TEST_F(StartupTest, ServerAddressOfARemoteDatabase) {
  using Address = std::optional<std::pair<QString, int>>;
  EXPECT_EQ(serverAddress("servidor"), Address({"servidor", 3050}));
  EXPECT_EQ(serverAddress(" 127.0.0.1/40123 "), Address({"127.0.0.1", 40123}));
  EXPECT_EQ(serverAddress("servidor/gds_db"), std::nullopt) << "a service name is not looked up";
  EXPECT_EQ(serverAddress(""), std::nullopt);
}

TEST_F(StartupTest, ProbeSeesAListeningPort) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  EXPECT_TRUE(probeLocalServer(server.serverPort()));
  const quint16 port = server.serverPort();
  server.close();
  EXPECT_FALSE(probeLocalServer(port));
}

}  // namespace
