// gp2000-sim: a GP-2000 fiscal printer on a pseudo-terminal, for the demo
// and for trying the island's model 4 without a printer.
//
//   gp2000-sim [--dir DIR] [--link PATH] [--fault KIND]... [--verbose]
//
// Prints the path of the printer's serial end on the first line (give it to
// [Portas] COMn of Fiscom32.ini, or use --link for a fixed name) and runs
// until interrupted. DIR holds the fiscal memory and printout (default: the
// emulated printers' directory, VEXO_ECF_DIR or "ECF" in the program
// directory, which is the station directory of an installation). --link
// replaces only a link of a pseudo-terminal that an earlier run left: any
// other file there is refused, never deleted.
// Each --fault spoils one answer, in order: silence, missing-status,
// bad-data-checksum, late-ack.
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/ecf/emulated_printer.h"
#include "platform/os/command_line.h"
#include "sim/gp2000/gp2000_sim.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

const vexo::os::CommandLineRules kRules{
    .program = "gp2000-sim",
    .usage =
        "gp2000-sim [--dir PASTA] [--link CAMINHO] [--fault TIPO]... [--verbose]\n"
        "\n"
        "Uma impressora fiscal GP-2000 num pseudoterminal, até ser interrompida; a primeira linha que\n"
        "escreve é o caminho da sua porta serial ([Portas] COMn do Fiscom32.ini).\n"
        "  --dir PASTA      a memória fiscal e a bobina (padrão: VEXO_ECF_DIR, ou ECF na pasta do posto)\n"
        "  --link CAMINHO   um nome fixo para a porta (um link simbólico; só substitui um link de\n"
        "                   pseudoterminal que outra execução deixou)\n"
        "  --fault TIPO     estraga uma resposta, em ordem: silence, missing-status, bad-data-checksum,\n"
        "                   late-ack\n"
        "  --verbose        mostra cada comando e resposta\n",
    .flags = {"--verbose"},
    .values = {"--fault"},
    .pathValues = {"--dir", "--link"}};

std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F ? "%c" : "<%02X>", c);
    out += hex;
  }
  return out;
}

// Whether Link is a link that a gp2000-sim left (to a pseudo-terminal, gone
// or not), which a new run may replace.
bool ownLink(const std::filesystem::path& link) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec))) return false;
  return std::filesystem::read_symlink(link, ec).string().rfind("/dev/pts/", 0) == 0;
}

// The fixed name of the port: a new link, or one of an earlier run replaced
// (anything else there was refused before the printer started).
std::string makeLink(const std::string& link, const std::string& port) {
  std::error_code ec;
  if (ownLink(link)) std::filesystem::remove(link, ec);
  std::filesystem::create_symlink(port, link, ec);
  return ec ? "não foi possível criar o link " + link + ": " + ec.message() : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  using vexo::sim::LinkFault;
  const vexo::os::CommandLine line = vexo::os::parseCommandLine(kRules, argc, argv);
  QString directory =
      line.has("--dir") ? QString::fromLocal8Bit(line.value("--dir").c_str()) : vexo::ecf::printerDirectory({});
  const std::string link = line.value("--link");
  const bool verbose = line.has("--verbose");
  std::vector<LinkFault> faults;
  for (const std::string& kind : line.all("--fault")) {
    if (kind == "silence") faults.push_back(LinkFault::silence());
    else if (kind == "missing-status") faults.push_back(LinkFault::missingStatusByte());
    else if (kind == "bad-data-checksum") faults.push_back(LinkFault::badDataChecksum());
    else if (kind == "late-ack") faults.push_back(LinkFault::lateAck());
    else vexo::os::refuseCommandLine(kRules, "defeito desconhecido: " + kind);
  }

  {
    std::error_code ec;
    if (!link.empty() && std::filesystem::exists(std::filesystem::symlink_status(link, ec)) && !ownLink(link))
      vexo::os::refuseCommandLine(kRules, link +
                                              " já existe e não é um link de pseudoterminal deixado pelo "
                                              "gp2000-sim: escolha outro caminho");
  }

  // Stopped cleanly (its link removed) from the moment it says its port.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  vexo::sim::Gp2000Sim printer(directory);
  std::string port;
  try {
    port = printer.start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gp2000-sim: não foi possível abrir um pseudoterminal: %s\n", e.what());
    return 1;
  }
  if (!link.empty()) {
    if (const std::string failure = makeLink(link, port); !failure.empty()) {
      std::fprintf(stderr, "gp2000-sim: %s\n", failure.c_str());
      return 1;
    }
  }
  for (const auto& fault : faults) printer.inject(fault);
  std::printf("%s\n", port.c_str());
  std::printf("gp2000-sim: GP-2000 em %s%s%s, memória fiscal em %s\n", port.c_str(), link.empty() ? "" : " como ",
              link.c_str(), directory.toLocal8Bit().constData());
  std::fflush(stdout);
  printer.setObserver([verbose](const std::string& command, const std::string& answer) {
    if (!verbose) return;
    std::printf("%s -> %s\n", printable(command).c_str(), printable(answer).c_str());
    std::fflush(stdout);
  });

  while (!stopRequested) {
    struct timespec pause {
      0, 100'000'000
    };
    nanosleep(&pause, nullptr);
  }
  printer.stop();
  std::error_code ec;
  if (!link.empty() && std::filesystem::read_symlink(link, ec) == port) std::filesystem::remove(link, ec);
  std::printf("gp2000-sim: parado\n");
  return 0;
}
