// The Monitoria program itself, on the local database server and the
// concentrator simulator: SIGTERM ends it with a notice open and a sale
// still unconfirmed, and the restarted program confirms that sale without a
// second record and records the one finished while it was away; replies
// that are not what they answer are never taken for a sale; a second copy
// of the station, whoever starts it, refuses without ever reaching the
// concentrator; and the running program writes no core file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QFile>
#include <QRegularExpression>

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

  // A run of the program, which ends on SIGTERM; `beside`: a copy of the
  // same station (its directory), with a runtime folder of its own, as
  // another user or session has.
  std::unique_ptr<vexo::testing::ProgramRun> start(vexo::testing::ProgramRun* beside = nullptr) {
    auto run = std::make_unique<vexo::testing::ProgramRun>(MONITORIA_PROGRAM, *fresh.server());
    run->environment().insert("VEXO_ZELT_PORT", QString::number(port));
    if (beside) run->environment().insert("VEXO_PROGRAM_DIR", beside->folder());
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
  // The recorded litres and amount of the pump's fuelings, as text.
  std::string recorded(int pump) {
    db::Transaction tr(db);
    auto text = tr.scalar("select list(LITROS || ' ' || DINHEIRO) from BICOENC where ID_BOMBA = :p", {{"p", pump}})
                    .toString()
                    .toStdString();
    tr.commit();
    return text;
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

// The concentrator serves one client, so a second copy of the station that
// connected would throw the running one off: started under another runtime
// folder (another user's, another session's), it refuses with a box that
// says where the first one runs (the box stays open, as no one answers it),
// without the concentrator ever seeing it.
TEST_F(MonitoriaProgram, ASecondCopyOfTheStationRefusesWithoutReachingTheConcentrator) {
  auto running = start();
  ASSERT_TRUE(sim.waitForConnections(1, std::chrono::seconds(20)));
  ASSERT_TRUE(waitFor([&] { return stateRequests() > 10; }, 20000));
  auto second = start(running.get());
  ASSERT_NE(second->environment().value("XDG_RUNTIME_DIR"), running->environment().value("XDG_RUNTIME_DIR"));
  const QString where = QString("(processo %1)").arg(running->process().processId());
  ASSERT_TRUE(second->waitForErrorOutput(QRegularExpression(QRegularExpression::escape(where))).hasMatch())
      << "the refusal names the running copy";
  EXPECT_TRUE(second->errorOutput().contains("já está sendo executado")) << second->errorOutput().toStdString();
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

// Sale replies that are not pump 1's sale, or hold what no sale holds, are
// read again until the good one comes, which is recorded once and then
// confirmed. A well-formed sale of a fuel no nozzle of pump 2 sells is
// neither recorded nor confirmed: it waits at the concentrator, told in the
// pump's notice.
TEST_F(MonitoriaProgram, HostileSaleRepliesAreReadAgainAndAnUnmappedFuelIsNeverConfirmed) {
  const std::string STX(1, zelt::wire::kStx), ETX(1, zelt::wire::kEtx);
  const std::string sale =
      "A011100020500000118701579"
      "00";
  auto with = [&](std::size_t at, std::string text) {
    return STX + std::string(sale).replace(at, text.size(), text) + ETX;
  };
  const std::vector<std::string> hostile = {
      with(1, "02"),                            // another pump's sale
      with(3, std::string(1, char(144 + 48))),  // product 144
      with(13, "57x41026"),                     // cents with a letter
      with(5, "-0020500"),                      // negative millilitres
      with(10, std::string(1, '\0')),           // a NUL
      sale,                                     // no frame
      STX + "C01" + ETX,                        // another command's reply
  };
  for (const auto& reply : hostile) sim.inject(sim::Fault::reply(reply).on("A01"));
  // Pump 2's concentrator reports fuel 2 (Etanol), which no nozzle of it sells.
  const std::string etanol = with(1, "02").replace(4, 1, "2");
  sim.inject(sim::Fault::reply(etanol).on("A02").times(1000000));
  auto monitor = start();
  ASSERT_TRUE(sim.waitForConnections(1, std::chrono::seconds(20)));
  customer(1);
  customer(2);
  ASSERT_TRUE(waitFor([&] { return received("R01"); }, 20000));
  auto all = sim.commands();
  const auto firstConfirmation = std::find(all.begin(), all.end(), "R01");
  EXPECT_EQ(long(std::count(all.begin(), firstConfirmation, "A01")), long(hostile.size()) + 1)
      << "every hostile reply read again, the good one confirmed";
  EXPECT_EQ(fuelings(1), 1);
  EXPECT_EQ(recorded(1), "20.500 118.700") << "the good reply's sale";

  ASSERT_TRUE(monitor->waitForErrorOutput(QRegularExpression("Bomba 02: a venda terminada é do produto 2")).hasMatch());
  sim.clearCommands();
  ASSERT_TRUE(sim.waitForCommands(50, std::chrono::seconds(30)));
  EXPECT_FALSE(received("R02")) << "never confirmed";
  EXPECT_EQ(fuelings(2), 0);
  EXPECT_EQ(sim.forecourt().state(2), PumpState::EndOfSale) << "the sale waits at the concentrator";
  EXPECT_TRUE(monitor->terminate());
}

// Once it holds the database password, the program writes no core file.
TEST_F(MonitoriaProgram, WritesNoCoreFile) {
  auto monitor = start();
  ASSERT_TRUE(sim.waitForConnections(1, std::chrono::seconds(20)));
  QFile limits(QString("/proc/%1/limits").arg(monitor->process().processId()));
  ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(limits.readAll());
  EXPECT_TRUE(QRegularExpression("Max core file size\\s+0\\s+0\\s").match(text).hasMatch()) << text.toStdString();
  EXPECT_TRUE(monitor->terminate());
}

}  // namespace
}  // namespace vexo::monitoria
