// What the monitor reads of the registrations at start, and the forecourt
// it builds from them.
#include <gtest/gtest.h>

#include "db/testing/fresh_database.h"
#include "monitoria/forecourt/station.h"
#include "monitoria/forecourt/tests/scripted_zelt.h"
#include "monitoria/forecourt/tests/station_rows.h"
#include "monitoria/forecourt/zelt.h"
#include "shared/db/db.h"

namespace vexo::monitoria {
namespace {

using testing::dec;

// Rows are written and committed first, then `loadStation` reads them back, and `addStation`
// builds a monitor from the result.
TEST(Station, EveryPumpAndFuelNozzleIsTakenAndLookUpsBorrowNothing) {
  db::testing::FreshDatabase fresh;
  db::Attachment db = db::Attachment::connect(fresh.embedded());
  db::Transaction tr(db);
  testing::StationRows rows(tr);
  int ana = rows.attendant("Ana");
  int gasolina = rows.product(1, "Gasolina Comum", "5.790", "1000");
  int diesel = rows.product(3, "Diesel S10", "5.990", "1000", true, "L");
  int oleo = rows.product(0, "Óleo 20W50", "32.00", "10", false, "UN");  // a shop product
  int t1 = rows.tank(11, gasolina, "100");
  int t2 = rows.tank(12, diesel, "100");
  // Pumps 1, 3 and 7 (gaps); pump 3 has no attendant, pump 7 one that was deleted.
  int p1 = rows.pump(1, ana, 2, 1);
  // An attendant code of -1 comes back as code 0 with an empty name, and an
  // automatic-authorisation flag of 0 comes back as false.
  int p3 = rows.pump(3, -1, 1, 0);
  // An attendant code that matches no row also comes back as 0 with an empty name, and a null flag
  // comes back as false.
  int p7 = rows.pump(7, ana + 100, 2, std::nullopt);
  rows.nozzle(p1, 1, gasolina, t1);
  // A tank code of -1 comes back as an empty optional.
  rows.nozzle(p1, 2, diesel, -1);  // no tank registered
  // This is a shop product, so the nozzle is dropped, leaving four nozzles out of five.
  rows.nozzle(p1, 3, oleo, t1);    // not a fuel: left out
  rows.nozzle(p3, 4, diesel, t2);  // above the pump's nozzle count: kept
  rows.nozzle(p7, 2, gasolina, t1);
  tr.commit();

  // The expected pumps are listed as 1, 3, 7 and the nozzles by pump and then nozzle, so the order
  // of the loaded lists is part of the check.
  StationSetup station = loadStation(db);
  ASSERT_EQ(station.pumps.size(), 3u);
  struct PumpCase {
    int number, nozzles, attendant;
    const char* name;
    bool autoAuthorise;
  } pumps[] = {{1, 2, ana, "Ana", true}, {3, 1, 0, "", false}, {7, 2, 0, "", false}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(pumps[i].number);
    const PumpSetup& p = station.pumps[i];
    EXPECT_EQ(p.pump, pumps[i].number);
    EXPECT_EQ(p.nozzleCount, pumps[i].nozzles);
    EXPECT_EQ(p.attendantCode, pumps[i].attendant);
    EXPECT_EQ(p.attendantName, pumps[i].name);
    EXPECT_EQ(p.autoAuthorise, pumps[i].autoAuthorise);
  }
  ASSERT_EQ(station.nozzles.size(), 4u);
  struct NozzleCase {
    int pump, nozzle, product, code;
    std::optional<int> tank;
    const char *name, *unit;
  } nozzles[] = {{1, 1, 1, gasolina, 11, "Gasolina Comum", "LT"},
                 {1, 2, 3, diesel, std::nullopt, "Diesel S10", "L"},
                 {3, 4, 3, diesel, 12, "Diesel S10", "L"},
                 {7, 2, 1, gasolina, 11, "Gasolina Comum", "LT"}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const NozzleSetup& n = station.nozzles[i];
    EXPECT_EQ(n.pump, nozzles[i].pump);
    EXPECT_EQ(n.nozzle, nozzles[i].nozzle);
    EXPECT_EQ(n.product, nozzles[i].product);
    EXPECT_EQ(n.productCode, nozzles[i].code);
    EXPECT_EQ(n.tank, nozzles[i].tank);
    EXPECT_EQ(n.productName, nozzles[i].name);
    EXPECT_EQ(n.unit, nozzles[i].unit);
  }
  // Only the two fuels are listed, ordered by concentrator number, so index 1 is Diesel (3); its
  // price was stored as "5.990" and compares equal to 5.99.
  ASSERT_EQ(station.fuels.size(), 2u) << "fuels only, by concentrator number";
  EXPECT_EQ(station.fuels[1].product, 3);
  EXPECT_EQ(station.fuels[1].price, dec("5.99"));

  testing::ScriptedZelt zelt;
  testing::RecordedSales recorder;
  TZelt monitor(zelt, recorder);
  addStation(monitor, station);
  // The count is three pumps, not the highest number 7; pump 2 has no entry and gives nullptr.
  EXPECT_EQ(monitor.pumpCount(), 3);
  ASSERT_NE(monitor.pump(3), nullptr);
  EXPECT_EQ(monitor.pump(2), nullptr);
  ASSERT_NE(monitor.pump(3)->nozzle(4), nullptr);
  EXPECT_EQ(monitor.pump(1)->nozzles().size(), 2u);
  // Pump 1 has two nozzles, because the shop-product nozzle 3 was never loaded.
  EXPECT_EQ(monitor.pump(1)->nozzle(3), nullptr);
  db.close();
}

}  // namespace
}  // namespace vexo::monitoria
