/*
 * Runs the start-up in a fixed order: claim the single copy, create the splash (and show it only
 * when wanted), name the application, create the data module, read the settings and connect, then
 * create the main window. Each step records its text and adds to the progress, whether or not the
 * splash is shown. A failed connection is logged and answered with a question box that can close
 * itself when an absent server returns and the connection is made; start-up then goes on. After a
 * successful start, raise requests from a second copy bring the main window forward.
 */
#include "shared/app/startup.h"

#include <ibase.h>  // iberror.h needs its types
#include <iberror.h>

#include <QApplication>
#include <QTcpSocket>
#include <stdexcept>

#include "shared/app/brand.h"
#include "shared/app/second_copy.h"
#include "shared/db/error.h"
#include "shared/log/audit_log.h"
#include "shared/ui/error_message.h"
#include "shared/ui/prompt.h"

namespace vexo::app {

os::CommandLineRules commandLineRules(const ProgramProfile& program) {
  const std::string name = program.commandName.toStdString();
  return {.program = name,
          .usage = name + " [ns]\n\n" + program.commandDescription.toStdString() +
                   "\nO banco vem do VexoPostoConfig.ini da pasta do programa (VEXO_PROGRAM_DIR).\n"
                   "  ns       sem a tela de abertura\n"
                   "  --help   mostra este uso\n",
          .maxOperands = 1,
          .words = {"ns"}};
}

void checkCommandLine(const ProgramProfile& program, int argc, char** argv) {
  os::parseCommandLine(commandLineRules(program), argc, argv);
}

bool probeServer(const QString& host, int port, int timeoutMs) {
  QTcpSocket socket;
  socket.connectToHost(host, quint16(port));
  bool listening = socket.waitForConnected(timeoutMs);
  // abort drops the socket at once; only whether the connection was made matters.
  socket.abort();
  return listening;
}

bool probeLocalServer(int port, int timeoutMs) { return probeServer(QStringLiteral("127.0.0.1"), port, timeoutMs); }

// "srv" gives (srv, 3050), and " srv/3051 " gives (srv, 3051). "srv/gds_db", "srv/" and "/3051"
// give nothing: the first two have no numeric port, and the last has an empty host.
std::optional<std::pair<QString, int>> serverAddress(const QString& serverName) {
  constexpr int kFirebirdPort = 3050;
  // "host" or "host/port"; a service name instead of the port is not looked up.
  const QString host = serverName.trimmed().section(u'/', 0, 0);
  if (host.isEmpty()) return std::nullopt;
  if (!serverName.contains(u'/')) return std::pair{host, kFirebirdPort};
  bool numeric = false;
  const int port = serverName.section(u'/', 1).trimmed().toInt(&numeric);
  if (!numeric) return std::nullopt;
  return std::pair{host, port};
}

namespace {

// Not there or gone, or taking no connection yet (a server that starts or
// stops rejects them).
bool isServerAway(const std::exception& error) {
  const auto* fault = dynamic_cast<const db::DbError*>(&error);
  // Only a db::DbError can count as the server's absence; any other exception means the failure
  // box never closes by itself.
  return fault && (fault->isConnectionLost() || fault->hasCode(isc_connect_reject));
}

}  // namespace

Startup::Startup(const ProgramProfile& program, QStringList arguments, StartupSteps steps, QString instanceName)
    : program_(program),
      arguments_(std::move(arguments)),
      steps_(std::move(steps)),
      instance_(instanceName.isEmpty() ? mutexName(program) : instanceName,
                program.oneCopyPerStation ? SingleInstance::Scope::Station : SingleInstance::Scope::Session) {
  // Filling the default here means later calls never meet an empty function.
  if (!steps_.localServerRunning) steps_.localServerRunning = [] { return probeLocalServer(); };
}

Startup::~Startup() = default;

void Startup::step(const QString& text, int increment) {
  history_ << text;
  progress_ += increment;
  if (splash_) splash_->step(text, increment);
}

Startup::Outcome Startup::run() {
  setCurrentProgram(program_);
  // The claim comes before the splash, so a second copy shows only its own box and ends.
  if (!claimSingleCopy(instance_, program_)) return Outcome::SecondCopy;

  splash_ = std::make_unique<TSplashFrm>();
  // The splash is created even when it stays hidden, so its label and bar keep up with step().
  splashShown_ = splashWanted(arguments_);
  if (splashShown_) {
    splash_->show();
    splash_->repaint();
    QApplication::processEvents();
  }
  QApplication::setApplicationName(mutexName(program_));
  QApplication::setWindowIcon(productIcon());
  QApplication::setApplicationDisplayName(applicationTitle(program_));

  // The increments 20+15+15+0+30+20 add up to 100, the bar's full range.
  step(program_.firstStartupStep, 20);
  step("Carregando Base de Dados...", 15);
  if (steps_.createDataModule) steps_.createDataModule();

  Failure failure = connectDatabase();
  // connectionFailed returns true when the connection was made while its box was open; start-up
  // then goes on as after a success.
  if (failure != Failure::None && !connectionFailed(failure)) {
    splash_.reset();
    return Outcome::ConnectionFailed;
  }

  step("Carregando Telas do Sistema...", 30);
  if (steps_.createMainWindow) mainWindow_ = steps_.createMainWindow();
  step("Finalizando...", 20);
  splash_.reset();
  QObject::connect(&instance_, &SingleInstance::raiseRequested, &instance_, [this] { bringForward(); });
  return Outcome::Started;
}

Startup::Failure Startup::connectDatabase() {
  try {
    Config config(CreateIniFile(program_));
    settings_ = readConnectionSettings(config, program_);
    step("Testando Base de Dados...", 15);
    step("Base de Dados OK :: Conectando...");
    // A protected password that cannot be opened is a failed step; the
    // value itself never reaches a box or the log.
    if (settings_.passwordUnreadable) throw std::runtime_error("stored password unreadable");
    if (!settings_.remote) warnWithoutLocalServer();
  } catch (const std::exception& error) {
    failureCause_ = ui::errorText(error).cause;
    return Failure::StepFailed;
  }
  return attach();
}

Startup::Failure Startup::attach() {
  serverAway_ = false;
  try {
    // Connects only when the database does not already answer, so a retry from serverBack() does
    // not reconnect a live connection. answers() is then asked again to confirm.
    if (!(steps_.answers && steps_.answers())) {
      if (steps_.connect) steps_.connect(connectionParams(settings_));
    }
    if (!(steps_.answers && steps_.answers())) {
      // No exception but still no answer is taken as the server being away, so the failure box may
      // close on its return.
      serverAway_ = true;
      return Failure::NoAnswer;
    }
  } catch (const std::exception& error) {
    // After an exception, the server is marked away only for a lost connection or a rejected one.
    serverAway_ = isServerAway(error);
    failureCause_ = ui::errorText(error).cause;
    return Failure::StepFailed;
  }
  return Failure::None;
}

bool Startup::serverBack() {
  if (!serverAway_) return false;  // a failure the server's return does not mend
  // The cheap probe comes first; attach(), which can wait for the whole connection timeout, runs
  // only when the server listens.
  if (!serverListens() || attach() != Failure::None) return false;
  WriteLog("Base de Dados disponível novamente :: Conectado", true);
  return true;
}

// Asked before logging in again: a silent host would hold the box for the
// connection's whole timeout.
bool Startup::serverListens() {
  if (!settings_.remote) return steps_.localServerRunning();
  const auto address = serverAddress(settings_.serverName);
  // An address that cannot be parsed (a service name instead of a port) cannot be probed, so
  // attach() decides; the probe waits 300 ms.
  return !address || probeServer(address->first, address->second, 300);
}

void Startup::warnWithoutLocalServer() {
  if (steps_.localServerRunning()) return;
  WriteLog("Erro :: Servidor de banco de dados local indisponível", true);
  // The box goes by itself once the server runs: the start goes on.
  ui::prompt().askUntil("Atenção",
                        "Servidor de banco de dados local indisponível\n"
                        "Verifique o IBGuard ou IBServer e tente novamente...",
                        ui::Buttons::Ok, ui::Answer::Ok, ui::Icon::Information, steps_.localServerRunning);
}

bool Startup::connectionFailed(Failure failure) {
  // The branches differ in their log text and in the cause: NoAnswer has no exception, so
  // failureCause_ is logged only for a failed step.
  const bool noAnswer = failure == Failure::NoAnswer;
  if (noAnswer) {
    step("<< Erro :: Conexão com Base de Dados >>");
    WriteErrorLog("Problemas ao tentar acessar a Base de Dados do Interbase",
                  "Erro ao tentar acessar a Base de Dados, este aplicativo não funcionará corretamente.");
  } else {
    WriteErrorLog("Problemas ao tentar acessar Base de Dados do Interbase",
                  "Erro ao tentar acessar Base de Dados. Verifique sua configuração.", failureCause_);
  }
  const QString question =
      QString(noAnswer ? "Erro ao tentar acessar a Base de Dados." : "Erro ao tentar acessar Base de Dados.") +
      "\nEste programa não funcionará corretamente e por isso será fechado."
      "\n\nDeseja Verificar as Configurações?";
  // While the server is away, the question goes by itself once it is back
  // and connected: the start goes on instead of ending.
  auto answer = ui::prompt().askUntil("Atenção", question, ui::Buttons::YesNo, ui::Answer::No, ui::Icon::Question,
                                      [this] { return serverBack(); });
  // An empty answer means the box closed itself through serverBack(), so the connection now
  // exists.
  if (!answer) return true;
  if (answer == ui::Answer::Yes && steps_.showSettings) {
    splash_.reset();  // the settings window must not sit under the splash
    steps_.showSettings();
  }
  // Both Yes and No end the start-up; Yes only opens the settings window first.
  return false;
}

void Startup::bringForward() {
  if (!mainWindow_) return;
  // Only the minimized bit is cleared, so a maximized or full-screen state is kept.
  mainWindow_->setWindowState(mainWindow_->windowState() & ~Qt::WindowMinimized);
  mainWindow_->raise();
  mainWindow_->activateWindow();
}

}  // namespace vexo::app
