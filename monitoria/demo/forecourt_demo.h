#pragma once
// The forecourt of the demo: a concentrator simulator that has the pumps,
// nozzles, fuels and prices the station database registers, so the monitor
// records what the simulated customers pour.
//
//   if (registerDemoForecourt(db)) ...;   // a database without pumps gets four
//   write(simulatorConfig(loadStation(db), lastClosingTotals(db), traffic));
#include <map>
#include <string>
#include <utility>

#include "monitoria/forecourt/station.h"
#include "shared/db/connection.h"

namespace vexo::monitoria::demo {

struct Traffic {
  int port = 6000;
  int customersPerMinute = 3;
  int flowMlPerSecond = 600;
  int patienceSeconds = 60;
};

// The closing totals of a nozzle, in the concentrator's units.
struct NozzleTotals {
  std::int64_t millilitres = 0;
  std::int64_t cents = 0;
};
using TotalsByNozzle = std::map<std::pair<int, int>, NozzleTotals>;  // (pump, nozzle)

// The totals of each nozzle's last recorded fueling, so that a simulator
// started again goes on from where the recorded fuelings left off.
TotalsByNozzle lastClosingTotals(const db::Attachment& database);

// When no pump is registered: four pumps over the registered fuels (three
// fuels, their tanks and two attendants are registered first when there are
// none). False when pumps were registered already; nothing is changed then.
bool registerDemoForecourt(const db::Attachment& database);

// The simulator's configuration file (sim/concentrator/config.h) for the
// station: pumps 1 to the highest pump number, each nozzle with its fuel
// (a missing pump or nozzle number gets the station's first fuel, and
// nothing it pours is recorded), fuels 1..64 at their registered prices.
std::string simulatorConfig(const StationSetup& station, const TotalsByNozzle& totals, const Traffic& traffic);

}  // namespace vexo::monitoria::demo
