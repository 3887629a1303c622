// The demo's forecourt: a station database without pumps gets four, and the
// simulator's configuration written from the registrations reads back as
// the same forecourt, going on from the last recorded closing totals.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "db/testing/fresh_database.h"
#include "monitoria/demo/forecourt_demo.h"
#include "monitoria/forecourt/bicoenc_recorder.h"
#include "shared/db/transaction.h"
#include "sim/concentrator/config.h"

namespace vexo::monitoria::demo {
namespace {

// The text goes through the simulator's own loader. The temporary ofstream is flushed and closed
// at the end of its statement, before loading. The directory lives until the function returns.
sim::SimConfig readBack(const std::string& text) {
  QTemporaryDir dir;
  const std::string file = dir.filePath("concentrator.ini").toStdString();
  std::ofstream(file) << text;
  return sim::loadSimConfig(file);
}

std::vector<int> fuelsOf(const std::vector<sim::Nozzle>& nozzles) {
  std::vector<int> fuels;
  for (const sim::Nozzle& n : nozzles) fuels.push_back(n.product);
  return fuels;
}

TEST(ForecourtDemo, AStationWithoutPumpsGetsFourThatTheSimulatorServes) {
  db::testing::FreshDatabase fresh;
  db::Attachment database = db::Attachment::connect(fresh.embedded());
  ASSERT_TRUE(registerDemoForecourt(database));
  // The second call finds the pumps just registered, returns false and changes nothing.
  EXPECT_FALSE(registerDemoForecourt(database));  // only once

  StationSetup station = loadStation(database);
  ASSERT_EQ(station.pumps.size(), 4u);
  // Seven nozzles: 2 + 2 + 2 + 1 over the four pumps.
  ASSERT_EQ(station.nozzles.size(), 7u);
  for (const NozzleSetup& n : station.nozzles) EXPECT_TRUE(n.tank.has_value());
  for (const PumpSetup& p : station.pumps) {
    EXPECT_TRUE(p.autoAuthorise);
    EXPECT_FALSE(p.attendantName.isEmpty());
  }

  // A recorded fueling: the simulator goes on from its closing totals.
  BicoencRecorder recorder(database);
  Fueling f;
  f.pump = 1, f.nozzle = 2, f.product = 2, f.productCode = station.nozzles[1].productCode, f.productName = "Etanol";
  f.unit = "LT", f.tank = 2, f.volumeTotal = 845000, f.moneyTotal = 337155, f.millilitres = 20500, f.cents = 8180;
  f.price = 3990;
  recorder.record({f}, false);

  // Traffic{6123, 5} sets the port and customers per minute; flow and patience keep their
  // defaults.
  const sim::SimConfig config = readBack(simulatorConfig(station, lastClosingTotals(database), Traffic{6123, 5}));
  database.close();
  EXPECT_EQ(config.port, 6123);
  EXPECT_EQ(config.traffic.customersPerMinute, 5);
  ASSERT_EQ(config.forecourt.pumps.size(), 4u);
  EXPECT_EQ(fuelsOf(config.forecourt.pumps[0]), (std::vector<int>{1, 2}));
  EXPECT_EQ(fuelsOf(config.forecourt.pumps[2]), (std::vector<int>{1, 3}));
  EXPECT_EQ(fuelsOf(config.forecourt.pumps[3]), (std::vector<int>{3}));
  // pumps[0][1] is pump 1's second nozzle, which carries the recorded totals. Its first nozzle has
  // none and starts at 0.
  EXPECT_EQ(config.forecourt.pumps[0][1].volumeTotal, 845000);
  EXPECT_EQ(config.forecourt.pumps[0][1].moneyTotal, 337155);
  EXPECT_EQ(config.forecourt.pumps[0][0].volumeTotal, 0);
  ASSERT_EQ(config.forecourt.fuels.size(), 3u);
  // 5790 is the thousandths of Gasolina Comum's registered 5.790.
  EXPECT_EQ(config.forecourt.fuels[0].price[0], 5790);
  EXPECT_EQ(config.forecourt.fuels[1].name, "Etanol");
}

TEST(ForecourtDemo, GapsInTheRegistrationsGetAFuelThatIsNotRecorded) {
  StationSetup station;
  station.fuels = {{10, 1, "Gasolina Comum", 0, *Decimal::parse("5.79"), "LT"},
                   {11, 70, "Querosene", 0, *Decimal::parse("4.5"), "LT"}};  // beyond what the concentrator knows
  station.pumps = {{1, 2, 0, {}, true}, {3, 3, 0, {}, true}};
  station.nozzles = {{1, 2, 1, 10, 1, "Gasolina Comum", "LT"},
                     {3, 1, 1, 10, 1, "Gasolina Comum", "LT"},
                     {3, 3, 70, 11, 2, "Querosene", "LT"}};
  // Fuel 70 is beyond 1..64 and is dropped, leaving one fuel. Pump 1 has only nozzle 2, so its
  // nozzle 1 gets fuel 1. Pump 2 is unregistered and gets one nozzle of fuel 1. Pump 3's nozzle 3
  // is dropped, leaving only nozzle 1.
  const sim::SimConfig config = readBack(simulatorConfig(station, {}, {}));
  ASSERT_EQ(config.forecourt.fuels.size(), 1u);
  ASSERT_EQ(config.forecourt.pumps.size(), 3u);
  EXPECT_EQ(fuelsOf(config.forecourt.pumps[0]), (std::vector<int>{1, 1}));
  EXPECT_EQ(fuelsOf(config.forecourt.pumps[1]), (std::vector<int>{1}));
  EXPECT_EQ(fuelsOf(config.forecourt.pumps[2]), (std::vector<int>{1}));
}

}  // namespace
}  // namespace vexo::monitoria::demo
