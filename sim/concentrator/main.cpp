// concentrator-sim: a pump concentrator server for the demo and for trying
// the forecourt monitor without a forecourt.
//
//   concentrator-sim [--config FILE] [--port N] [--address A]
//                    [--customers-per-minute R] [--verbose]
//
// Runs until interrupted. It prints the customers' doings and every command
// but the state reads (all of them with --verbose).
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/command_line.h"
#include "sim/concentrator/concentrator_sim.h"
#include "sim/concentrator/config.h"
#include "sim/concentrator/customers.h"
#include "zelt32/wire.h"

namespace {

// Written only by the signal handler and polled by the main loop; volatile sig_atomic_t is the
// type a handler may set.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

// --verbose takes no value; --config is taken as a path and the other options as plain values.
const vexo::os::CommandLineRules kRules{
    .program = "concentrator-sim",
    .usage =
        "concentrator-sim [--config ARQUIVO] [--port N] [--address ENDERECO] [--customers-per-minute R] "
        "[--verbose]\n"
        "\n"
        "Um concentrador de bombas simulado, com clientes que chegam sozinhos, até ser interrompido.\n"
        "  --config ARQUIVO           a pista: combustíveis, bombas e bicos (padrão: a pista de demonstração)\n"
        "  --port N                   a porta em que atende, de 0 a 65535 (padrão 6000; 0: uma livre)\n"
        "  --address ENDERECO         o endereço em que atende (padrão 127.0.0.1)\n"
        "  --customers-per-minute R   clientes por minuto, de 0 a 600 (0: nenhum)\n"
        "  --verbose                  mostra também as leituras de estado\n",
    .flags = {"--verbose"},
    .values = {"--port", "--address", "--customers-per-minute"},
    .pathValues = {"--config"}};

// The option's value as a whole number from Low to High; anything else
// ("12abc", "70000", "2.5") is refused.
long wholeNumber(const vexo::os::CommandLine& line, const std::string& option, long low, long high) {
  const std::string text = line.value(option);
  long value = 0;
  // from_chars stops at the first character that is not part of the number, so the end check
  // refuses "12abc" and "2.5", and the range check refuses "70000".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    vexo::os::refuseCommandLine(kRules, option + " leva um número inteiro de " + std::to_string(low) + " a " +
                                            std::to_string(high) + ": " + text);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vexo::sim;
  const vexo::os::CommandLine line = vexo::os::parseCommandLine(kRules, argc, argv);
  const bool verbose = line.has("--verbose");
  SimConfig config;
  try {
    // Defaults apply without --config; a file that fails to load ends the program with status 2.
    // Options read afterwards override the file's values.
    if (line.has("--config")) config = loadSimConfig(line.value("--config"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "concentrator-sim: %s\n", e.what());
    return 2;
  }
  // The range check keeps the value within 0..65535, so the cast to uint16_t never truncates.
  if (line.has("--port")) config.port = static_cast<std::uint16_t>(wholeNumber(line, "--port", 0, 65535));
  if (line.has("--customers-per-minute"))
    config.traffic.customersPerMinute = double(wholeNumber(line, "--customers-per-minute", 0, 600));
  if (line.has("--address")) config.address = line.value("--address");

  // Stopped cleanly from the moment it says where it listens.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  ConcentratorSim sim(config.forecourt);
  try {
    sim.start(config.port, config.address);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "concentrator-sim: não foi possível atender em %s:%u: %s\n", config.address.c_str(),
                 config.port, e.what());
    return 1;
  }
  // sim.port() is printed rather than config.port, so that --port 0 shows the port actually in
  // use.
  std::printf("concentrator-sim: %d bombas, atendendo em %s:%u, %.0f clientes por minuto\n",
              sim.forecourt().pumpCount(), config.address.c_str(), sim.port(), config.traffic.customersPerMinute);
  std::fflush(stdout);

  sim.setObserver([verbose](const std::string& command, const std::string& reply) {
    // State reads begin with 'B' and come constantly, so they are hidden unless --verbose is
    // given.
    if (!verbose && command.front() == 'B') return;
    std::printf("%s -> %s\n", vexo::zelt::wire::printable(command).c_str(), vexo::zelt::wire::printable(reply).c_str());
    std::fflush(stdout);
  });
  // The customers act on the same Forecourt that the server answers from, so the monitor sees
  // their fuelings.
  CustomerTraffic customers(sim.forecourt(), config.traffic);
  customers.setObserver([](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  customers.start();

  // Polls the flag every 100 ms; a signal that cuts nanosleep short is seen on the next check.
  while (!stopRequested) {
    struct timespec pause {
      0, 100'000'000
    };
    nanosleep(&pause, nullptr);
  }
  // Customers stop first, then the server.
  customers.stop();
  sim.stop();
  std::printf("concentrator-sim: parado\n");
  return 0;
}
