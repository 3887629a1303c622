// The Monitoria program on the concentrator simulator, with a proxy in
// front of the database server that the test stalls: a silent database is
// found within 15 s while the poll goes on authorising and serving the other
// pumps, and the sales finished meanwhile are recorded once when it answers
// again; a row held by another program delays only its own pump's sale; two
// sales of 0 mL in a row across a restart are both recorded.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>

#include "db/testing/fresh_database.h"
#include "shared/testing/wait_for.h"
#include "monitoria/forecourt/tests/station_rows.h"
#include "shared/db/db.h"
#include "shared/testing/program_run.h"
#include "shared/testing/tcp_proxy.h"
#include "sim/concentrator/concentrator_sim.h"

namespace vexo::monitoria {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using sim::PumpState;
using vexo::testing::waitFor;

const QString kOutage = "Conexão com a Base de Dados perdida.";

long long ms(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

class MonitoriaOverAProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    VEXO_REQUIRE_SERVER();
    db = db::Attachment::connect(*fresh.server());
    db::Transaction tr(db);
    testing::StationRows rows(tr);
    gasolina = rows.product(1, "Gasolina Comum", "5.790", "1000");
    etanol = rows.product(2, "Etanol", "3.990", "1000");
    const int ana = rows.attendant("Ana");
    rows.nozzle(rows.pump(1, ana, 1, 1), 1, gasolina, rows.tank(1, gasolina, "10000"));
    const int tank = rows.tank(2, etanol, "10000");
    for (int number : {2, 3}) rows.nozzle(rows.pump(number, ana, 1, 1), 1, etanol, tank);
    tr.commit();
    port = sim.start();
  }
  void TearDown() override { db.close(); }

  // A run of the program whose database is reached through the proxy.
  std::unique_ptr<vexo::testing::ProgramRun> start() {
    db::ConnectionParams throughProxy = *fresh.server();
    throughProxy.remote = true;
    throughProxy.serverName = proxy.hostAndPort();
    auto run = std::make_unique<vexo::testing::ProgramRun>(MONITORIA_PROGRAM, throughProxy);
    run->environment().insert("VEXO_ZELT_PORT", QString::number(port));
    run->keepErrorOutput();
    run->start();
    return run;
  }
  int fuelings(int pump) {
    db::Transaction tr(db);
    return tr.scalar("select count(*) from BICOENC where ID_BOMBA = :p", {{"p", pump}}).toInt();
  }
  PumpState state(int pump) { return sim.forecourt().state(pump); }
  bool authorised(std::initializer_list<int> pumps) {
    return waitFor(
        [&] {
          return std::all_of(pumps.begin(), pumps.end(), [&](int n) { return state(n) == PumpState::Authorised; });
        },
        20000);
  }
  // A customer at an authorised pump pours and hangs up; the concentrator
  // reports a sale also when nothing was poured.
  void customer(int pump, std::int64_t millilitres) {
    ASSERT_TRUE(sim.forecourt().liftNozzle(pump, 1));
    ASSERT_TRUE(waitFor([&] { return state(pump) == PumpState::Fueling; }, 20000));
    sim.forecourt().dispense(pump, millilitres);
    ASSERT_TRUE(sim.forecourt().hangUpReportingEmptySale(pump));
  }
  long stateRequests() {
    auto all = sim.commands();
    return long(std::count(all.begin(), all.end(), "B00"));
  }
  static int count(const QString& text, const QString& part) { return int(text.count(part)); }

  static sim::ForecourtSetup forecourt() {
    sim::ForecourtSetup s;
    s.fuels = {{1, "Gasolina Comum", {5790, 5690}}, {2, "Etanol", {3990, 3890}}};
    s.pumps = {{{1, 1234567, 714820}}, {{2, 845000, 337155}}, {{2, 5000, 1995}}};
    return s;
  }

  db::testing::FreshDatabase fresh;
  db::Attachment db;
  sim::ConcentratorSim sim{forecourt()};
  vexo::testing::TcpProxy proxy{3050};
  int port = 0, gasolina = 0, etanol = 0;
};

TEST_F(MonitoriaOverAProxy, ASilentDatabaseIsFoundWithinFifteenSecondsWhileThePollGoesOn) {
  auto monitor = start();
  ASSERT_TRUE(authorised({1, 2, 3}));
  customer(1, 20500);
  ASSERT_TRUE(waitFor([&] { return fuelings(1) == 1 && state(1) == PumpState::Authorised; }, 20000));

  proxy.stall();  // the database holds everything, no reset
  const auto stalled = Clock::now();
  customer(1, 10000);
  const auto ended = Clock::now();
  customer(2, 15000);
  // The other pumps are polled and authorised all the while.
  sim.clearCommands();
  customer(3, 5000);
  ASSERT_TRUE(monitor->waitForErrorOutput(QRegularExpression(kOutage)).hasMatch());
  const auto found = Clock::now() - ended;
  EXPECT_LT(found, 15s) << "the silent link is found";
  ASSERT_TRUE(waitFor([&] { return Clock::now() - stalled > 20s; }, 30000));
  EXPECT_GT(stateRequests(), 40) << "the poll never waited on the database";
  std::cout << "silent link found " << ms(found) << " ms after the sale's end; " << stateRequests()
            << " state requests in the rest of the 20 s stall\n";
  EXPECT_EQ(state(1), PumpState::EndOfSale) << "unconfirmed until recorded";
  EXPECT_EQ(state(3), PumpState::EndOfSale);

  proxy.resume();
  ASSERT_TRUE(waitFor(
      [&] {
        return state(1) == PumpState::Authorised && state(2) == PumpState::Authorised &&
               state(3) == PumpState::Authorised;
      },
      30000))
      << "recorded and confirmed once the database answers";
  EXPECT_EQ(fuelings(1), 2) << "each sale once";
  EXPECT_EQ(fuelings(2), 1);
  EXPECT_EQ(fuelings(3), 1);
  EXPECT_TRUE(monitor->terminate());
  EXPECT_EQ(count(monitor->errorOutput(), kOutage), 1) << "one notice for the outage";
}

TEST_F(MonitoriaOverAProxy, ARowHeldElsewhereDelaysOnlyItsOwnPumpsSale) {
  auto monitor = start();
  ASSERT_TRUE(authorised({1, 2, 3}));
  // The back office holds the stock row of pump 1's fuel for 20 s.
  db::Transaction office(db);
  office.execute("update PRODUTOS set EST_ATUAL = EST_ATUAL where COD_PRODUTOS = :p", {{"p", gasolina}});
  const auto held = Clock::now();
  customer(1, 20500);
  for (int pump : {2, 3}) {
    customer(pump, 10000 * pump);
    const auto ended = Clock::now();
    ASSERT_TRUE(waitFor([&] { return fuelings(pump) == 1; }, 5000)) << pump;
    // Well before the held row is let go (the figure is printed: about 0,2 s
    // on a quiet machine).
    EXPECT_LT(Clock::now() - ended, 5s) << "pump " << pump << " is recorded at once";
    std::cout << "pump " << pump << " recorded " << ms(Clock::now() - ended)
              << " ms after its end, pump 1's row held\n";
  }
  ASSERT_TRUE(
      monitor->waitForErrorOutput(QRegularExpression("Bomba 01: o abastecimento não pôde ser gravado")).hasMatch());
  EXPECT_EQ(fuelings(1), 0);
  EXPECT_EQ(state(1), PumpState::EndOfSale);
  ASSERT_TRUE(waitFor([&] { return Clock::now() - held > 20s; }, 30000));
  office.commit();

  ASSERT_TRUE(waitFor([&] { return fuelings(1) == 1 && state(1) == PumpState::Authorised; }, 10000));
  EXPECT_TRUE(monitor->terminate());
  EXPECT_EQ(count(monitor->errorOutput(), "Bomba 01:"), 1) << "one notice for the pump and its failure";
  EXPECT_EQ(count(monitor->errorOutput(), "Bomba 02:"), 0);
}

TEST_F(MonitoriaOverAProxy, TwoEmptySalesInARowAcrossARestartAreBothRecorded) {
  auto monitor = start();
  ASSERT_TRUE(authorised({1}));
  customer(1, 0);
  ASSERT_TRUE(waitFor([&] { return fuelings(1) == 1 && state(1) == PumpState::Authorised; }, 20000));
  EXPECT_TRUE(monitor->terminate());

  sim.forecourt().handle("S01");  // authorised by hand while the monitor is away
  customer(1, 0);
  ASSERT_EQ(state(1), PumpState::EndOfSale);
  monitor = start();
  ASSERT_TRUE(waitFor([&] { return state(1) == PumpState::Authorised; }, 20000));
  EXPECT_EQ(fuelings(1), 2) << "the second 0 mL sale is not taken for the first";
  EXPECT_TRUE(monitor->terminate());
}

}  // namespace
}  // namespace vexo::monitoria
