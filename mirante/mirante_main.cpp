// Mirante_A: the station's web monitor. Serves the fuelings and sales of a
// period to browsers on port 1300.
//
//   Mirante_A [--bind ADDRESS] [--port PORT]
//
// ADDRESS defaults to every interface (0.0.0.0); PORT 0 takes any free
// port. The session ceilings are [MIRANTE] MaxSessoes and
// MaxSessoesPorEndereco of the configuration file beside the program, and
// TempoLimitePesquisa the seconds a search may take (10), and
// TempoOciosoCedeLugar the seconds a session must have been idle to give
// way to a new user at a ceiling (60; TempoCarenciaSessaoNova, 30, for one
// that never searched), and MaxPesquisas the searches run at once (the
// processors).
// Ends on SIGINT or SIGTERM; exits with status 3, saying so, when another
// program listens on the port.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "mirante/main_page.h"
#include "mirante/mirante_profile.h"
#include "mirante/server_controller.h"
#include "mirante/settings.h"
#include "platform/os/command_line.h"
#include "shared/program.h"

namespace {

// The exit status when another program (another Mirante_A) serves the port.
constexpr int kPortInUse = 3;

const vexo::os::CommandLineRules kRules{
    .program = "Mirante_A",
    .usage =
        "Mirante_A [--bind ENDERECO] [--port PORTA]\n"
        "\n"
        "O monitor web do posto: os abastecimentos e as vendas de um período num navegador, até SIGINT ou\n"
        "SIGTERM. O banco e os limites vêm do VexoPostoConfig.ini da pasta do programa (VEXO_PROGRAM_DIR).\n"
        "  --bind ENDERECO   o endereço em que atende (padrão 0.0.0.0, todos)\n"
        "  --port PORTA      a porta (padrão 1300; 0: uma livre)\n",
    .values = {"--bind", "--port"}};

vexo::mirante::ServerOptions parse(int argc, char** argv) {
  const vexo::os::CommandLine line = vexo::os::parseCommandLine(kRules, argc, argv);
  vexo::mirante::ServerOptions options;
  if (line.has("--bind")) options.bindAddress = line.value("--bind");
  if (line.has("--port")) {
    const std::string text = line.value("--port");
    char* end = nullptr;
    const long port = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || port < 0 || port > 65535)
      vexo::os::refuseCommandLine(kRules, "a porta é um número de 0 a 65535");
    options.port = int(port);
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vexo;
  setCurrentProgram(mirante::program());
  mirante::ServerOptions options = parse(argc, argv);
  const mirante::MiranteSettings settings = mirante::readMiranteSettings(Config(mirante::configurationPath()));
  options.maxSessions = settings.maxSessions;
  options.maxSessionsPerAddress = settings.maxSessionsPerAddress;
  options.summaries = mirante::configuredDatabase;
  options.database = mirante::configuredDatabase;
  options.readyConnections = settings.readyConnections;
  options.searches.timeLimit = std::chrono::seconds(settings.searchTimeLimitSeconds);
  options.idleGiveWay = std::chrono::seconds(settings.idleGiveWaySeconds);
  options.freshGiveWay = std::chrono::seconds(settings.freshGiveWaySeconds);
  options.searches.threads = settings.maxSearches;

  // The server runs on threads of its own; the main thread waits for the
  // signal that stops it (blocked first, so no thread takes it).
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  try {
    mirante::TIWServerController server(options);
    const int port = server.start();
    mirante::consoleLog(QStringLiteral("Mirante_A atendendo em http://%1:%2/ (até %3 sessões, %4 por endereço)")
                            .arg(QString::fromStdString(options.bindAddress), QString::number(port),
                                 QString::number(options.maxSessions), QString::number(options.maxSessionsPerAddress)));
    int received = 0;
    sigwait(&stopping, &received);
    mirante::consoleLog(QStringLiteral("encerrando"));
    server.stop();
  } catch (const mirante::http::PortInUse& e) {
    std::cerr << "Mirante_A: " << e.what() << "; nada foi iniciado.\n";
    return kPortInUse;
  } catch (const std::exception& e) {
    std::cerr << "Mirante_A: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
