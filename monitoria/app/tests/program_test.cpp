// The Monitoria program itself, on the local database server and the
// concentrator simulator: SIGTERM ends it with a notice open and a sale
// still unconfirmed, and the restarted program confirms that sale without a
// second record and records the one finished while it was away; a second
// copy refuses without ever reaching the concentrator.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "db/testing/fresh_database.h"
#include "shared/testing/wait_for.h"
#include "monitoria/forecourt/tests/station_rows.h"
#include "shared/db/db.h"
#include "shared/testing/program_run.h"
#include "sim/concentrator/concentrator_sim.h"
#include "zelt32/wire.h"

namespace vexo::monitoria {
namespace {

using sim::PumpState;
using vexo::testing::waitFor;

class MonitoriaProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    VEXO_REQUIRE_SERVER();
    db = db::Attachment::connect(*fresh.server());
    testing::oneFuelStation(db, 2);
    port = sim.start();
  }
  void TearDown() override { db.close(); }

  // A run of the program, which ends on SIGTERM; `beside`: a copy that
  // finds that one's single-copy claim.
  std::unique_ptr<vexo::testing::ProgramRun> start(vexo::testing::ProgramRun* beside = nullptr) {
    auto run = std::make_unique<vexo::testing::ProgramRun>(MONITORIA_PROGRAM, *fresh.server());
    run->environment().insert("VEXO_ZELT_PORT", QString::number(port));
    if (beside) run->environment().insert("XDG_RUNTIME_DIR", beside->environment().value("XDG_RUNTIME_DIR"));
    run->keepErrorOutput();
    run->start();
    return run;
  }
  long stateRequests() {
    auto all = sim.commands();
    return long(std::count(all.begin(), all.end(), "B00"));
  }
  int fuelings(int pump) {
    db::Transaction tr(db);
    int n = tr.scalar("select count(*) from BICOENC where ID_BOMBA = :p", {{"p", pump}}).toInt();
    tr.commit();
    return n;
  }
  bool received(const std::string& command) {
    auto all = sim.commands();
    return std::find(all.begin(), all.end(), command) != all.end();
  }
  // From now on, each pump's state right after the forecourt accepted its
  // sale's confirmation (R). The monitor authorises a confirmed pump on its
  // next pass, so the state is taken at the confirmation itself rather
  // than looked for afterwards.
  void watchConfirmations() {
    sim.setObserver([this](const std::string& command, const std::string& reply) {
      if (command.size() != 3 || command[0] != 'R' || reply != std::string(1, zelt::wire::kAck)) return;
      const int pump = std::stoi(command.substr(1));
      const PumpState state = sim.forecourt().state(pump);
      std::lock_guard lock(confirmedMutex);
      confirmed[pump] = state;
    });
  }
  std::map<int, PumpState> confirmations() {
    std::lock_guard lock(confirmedMutex);
    return confirmed;
  }
  // A customer at an authorised pump pours and hangs up.
  void customer(int pump) {
    ASSERT_TRUE(sim.forecourt().liftNozzle(pump, 1));
    ASSERT_TRUE(waitFor([&] { return sim.forecourt().state(pump) == PumpState::Fueling; }, 20000));
    sim.forecourt().dispense(pump, 20500);
    ASSERT_TRUE(sim.forecourt().hangUp(pump));
  }

  static sim::ForecourtSetup forecourt() {
    sim::ForecourtSetup s;
    s.fuels = {{1, "Gasolina Comum", {5790, 5690}}};
    s.pumps = {{{1, 1234567, 714820}}, {{1, 845000, 337155}}};
    return s;
  }

  db::testing::FreshDatabase fresh;
  db::Attachment db;
  std::mutex confirmedMutex;  // the observer writes on the simulator's thread
  std::map<int, PumpState> confirmed;
  sim::ConcentratorSim sim{forecourt()};
  int port = 0;
};

TEST_F(MonitoriaProgram, EndsOnSigtermAndConfirmsItsPendingSaleAfterARestart) {
  auto monitor = start();
  // Pump 1's sale is recorded, its confirmation refused (a notice), and
  // every further try of it too until the monitor is gone: a try that
  // went through before SIGTERM came would leave nothing to confirm.
  sim.inject(sim::Fault::nak().on('R').times(1000000));
  customer(1);
  ASSERT_TRUE(waitFor([&] { return fuelings(1) == 1 && received("R01"); }, 20000));
  EXPECT_TRUE(monitor->terminate()) << "with the notice open";
  EXPECT_EQ(sim.forecourt().state(1), PumpState::EndOfSale) << "unconfirmed";

  // Pump 2's customer fuels while the monitor is away.
  sim.forecourt().handle("S02");
  customer(2);
  ASSERT_EQ(sim.forecourt().state(2), PumpState::EndOfSale);

  sim.clearFaults();
  watchConfirmations();
  monitor = start();
  ASSERT_TRUE(waitFor([&] { return confirmations().size() == 2; }, 20000));
  EXPECT_EQ(confirmations(), (std::map<int, PumpState>{{1, PumpState::NotAuthorised}, {2, PumpState::NotAuthorised}}));
  EXPECT_EQ(fuelings(1), 1) << "confirmed, not recorded again";
  EXPECT_EQ(fuelings(2), 1);
  EXPECT_TRUE(monitor->terminate());
}

// The concentrator serves one client, so a second copy that connected
// would throw the running one off: it refuses (its box stays open, as no
// one answers it) without the concentrator ever seeing it.
TEST_F(MonitoriaProgram, ASecondCopyRefusesWithoutReachingTheConcentrator) {
  auto running = start();
  ASSERT_TRUE(sim.waitForConnections(1, std::chrono::seconds(20)));
  ASSERT_TRUE(waitFor([&] { return stateRequests() > 10; }, 20000));
  auto second = start(running.get());
  sim.clearCommands();
  // Fifty passes of the running copy (about 5 s) with the second one up.
  ASSERT_TRUE(sim.waitForCommands(50, std::chrono::seconds(30)));
  EXPECT_EQ(second->process().state(), QProcess::Running) << "its box waits for the operator";
  EXPECT_EQ(sim.connectionsAccepted(), 1) << "the second copy never connected";
  EXPECT_TRUE(sim.clientConnected());
  EXPECT_FALSE(running->errorOutput().contains("aviso")) << running->errorOutput().toStdString();
  second->process().kill();
  customer(1);
  ASSERT_TRUE(waitFor([&] { return fuelings(1) == 1; }, 20000)) << "the running copy polls on";
  EXPECT_TRUE(running->terminate());
}

}  // namespace
}  // namespace vexo::monitoria
