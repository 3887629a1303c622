// concentrator-sim: a pump concentrator server for the demo and for trying
// the forecourt monitor without a forecourt.
//
//   concentrator-sim [--config FILE] [--port N] [--address A]
//                    [--customers-per-minute R] [--verbose]
//
// Runs until interrupted. It prints the customers' doings and every command
// but the state reads (all of them with --verbose).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/concentrator/concentrator_sim.h"
#include "sim/concentrator/config.h"
#include "sim/concentrator/customers.h"
#include "zelt32/wire.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

int usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--config FILE] [--port N] [--address A] [--customers-per-minute R] [--verbose]\n",
               program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vexo::sim;
  SimConfig config;
  bool verbose = false;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw ConfigError(arg + " needs a value");
        return argv[++i];
      };
      if (arg == "--config") {
        config = loadSimConfig(value());
      } else if (arg == "--port") {
        config.port = static_cast<std::uint16_t>(std::stoi(value()));
      } else if (arg == "--address") {
        config.address = value();
      } else if (arg == "--customers-per-minute") {
        config.traffic.customersPerMinute = std::stod(value());
      } else if (arg == "--verbose") {
        verbose = true;
      } else {
        return usage(argv[0]);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "concentrator-sim: %s\n", e.what());
    return 2;
  }

  ConcentratorSim sim(config.forecourt);
  try {
    sim.start(config.port, config.address);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "concentrator-sim: cannot listen on %s:%u: %s\n", config.address.c_str(), config.port,
                 e.what());
    return 1;
  }
  std::printf("concentrator-sim: %d pumps, listening on %s:%u, %.1f customers a minute\n", sim.forecourt().pumpCount(),
              config.address.c_str(), sim.port(), config.traffic.customersPerMinute);
  std::fflush(stdout);

  sim.setObserver([verbose](const std::string& command, const std::string& reply) {
    if (!verbose && command.front() == 'B') return;
    std::printf("%s -> %s\n", vexo::zelt::wire::printable(command).c_str(), vexo::zelt::wire::printable(reply).c_str());
    std::fflush(stdout);
  });
  CustomerTraffic customers(sim.forecourt(), config.traffic);
  customers.setObserver([](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  customers.start();

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!stopRequested) {
    struct timespec pause {
      0, 100'000'000
    };
    nanosleep(&pause, nullptr);
  }
  customers.stop();
  sim.stop();
  std::printf("concentrator-sim: stopped\n");
  return 0;
}
