// The poll's cost on a station of 20 pumps on the concentrator simulator,
// through the real Zelt32 library: the median pass, the CPU time the
// monitor's thread spends per pass, the round trips a pass needs, and the
// median bare round trip of the state request (ZeltLerEstado alone) taken in
// the same run. The goal: a pass costs little beyond its round trips.
//
//   forecourt-poll-bench [--passes N] [--pumps N]
#include <time.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "monitoria/forecourt/monitor_profile.h"
#include "monitoria/forecourt/testing/loaded_zelt32.h"
#include "monitoria/forecourt/zelt.h"
#include "shared/program.h"
#include "sim/concentrator/concentrator_sim.h"

namespace {

using namespace vexo::monitoria;
using Clock = std::chrono::steady_clock;

double medianOf(std::vector<double> samples) {
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

double threadCpuMicros() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

struct NoSales final : FuelingRecorder {
  bool record(const std::vector<Fueling>&, bool) override { return true; }
  bool recorded(int) override { return true; }
};

struct Figures {
  double passMedian = 0, cpuPerPass = 0, roundTripsPerPass = 0, stateRequestMedian = 0;
};

// Alternates a pass with a bare state request, so both see the same machine.
Figures measure(TZelt& monitor, ZeltApi& zelt, vexo::sim::ConcentratorSim& sim, int passes) {
  std::vector<double> pass, request;
  double cpu = 0;
  std::size_t commands = 0;
  char states[100];
  for (int i = 0; i < passes + passes / 10; ++i) {
    bool counted = i >= passes / 10;  // the first tenth warms up
    sim.clearCommands();
    double cpuStart = threadCpuMicros();
    auto start = Clock::now();
    monitor.TimerHandler();
    auto end = Clock::now();
    if (counted) {
      cpu += threadCpuMicros() - cpuStart;
      pass.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      commands += sim.commands().size();
    }
    start = Clock::now();
    zelt.lerEstado(0, states);
    if (counted) request.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return {medianOf(pass), cpu / passes, double(commands) / passes, medianOf(request)};
}

void print(const char* name, const Figures& f) {
  std::printf("%-24s %10.1f us %12.2f %14.1f us %12.2f %10.1f us\n", name, f.passMedian, f.roundTripsPerPass,
              f.stateRequestMedian, f.passMedian / (f.roundTripsPerPass * f.stateRequestMedian), f.cpuPerPass);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int passes = 2000, pumps = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--passes") passes = std::max(10, std::atoi(argv[i + 1]));
    if (arg == "--pumps") pumps = std::clamp(std::atoi(argv[i + 1]), 1, 99);
  }
  vexo::setCurrentProgram(vexo::monitoria::program());

  vexo::sim::ForecourtSetup setup;
  setup.fuels = {{1, "Gasolina Comum", {5790, 5690}}, {2, "Etanol", {3990, 3890}}};
  setup.pumps.assign(std::size_t(pumps), {{1, 0, 0}, {2, 0, 0}});
  vexo::sim::ConcentratorSim sim(setup);
  vexo::monitoria::testing::LoadedZelt32 zelt(ZELT32_LIBRARY, sim.start(), std::chrono::milliseconds(2000));
  NoSales recorder;
  TZelt monitor(zelt.api(), recorder);
  for (int n = 1; n <= pumps; ++n) {
    monitor.AddBomba({n, 2, 1, "Frentista", false});
    monitor.AddBico({n, 1, 1, 101, 1, "Gasolina Comum", "LT"});
    monitor.AddBico({n, 2, 2, 102, 2, "Etanol", "LT"});
  }
  monitor.selectPump(1);
  monitor.TimerHandler();  // the first pass reports every pump's state

  std::printf("forecourt poll: %d pumps, %d passes per case, through Zelt32 on the simulator\n", pumps, passes);
  std::printf("%-24s %13s %12s %17s %12s %13s\n", "case", "pass median", "trips/pass", "state request", "pass/trips",
              "CPU/pass");
  print("idle forecourt", measure(monitor, zelt.api(), sim, passes));

  // The watched pump fuels: its running amount is read on every pass.
  sim.forecourt().handle("S01");
  sim.forecourt().liftNozzle(1, 1);
  sim.forecourt().dispense(1, 1000);
  monitor.TimerHandler();
  print("watched pump fueling", measure(monitor, zelt.api(), sim, passes));
  return 0;
}
