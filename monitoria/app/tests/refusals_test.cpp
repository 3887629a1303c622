// The Monitoria program over the concentrator simulator while the
// concentrator refuses each step of the poll for a pump of its own (the
// running amount, the sale, the totals, the confirmation, the automatic
// authorisation), refuses the state read for a while and goes away: each is
// one notice, whose box stays open as no one answers it, and for 20 s with
// them open the poll keeps its pace and the other pumps' sales are recorded
// and confirmed at once. The figures are printed from the simulator's own
// counts.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>

#include "db/testing/fresh_database.h"
#include "shared/testing/wait_for.h"
#include "monitoria/forecourt/tests/station_rows.h"
#include "monitoria/forecourt/zelt_utils.h"
#include "shared/db/db.h"
#include "shared/testing/program_run.h"
#include "sim/concentrator/concentrator_sim.h"
#include "zelt32/wire.h"

namespace vexo::monitoria {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using sim::Fault;
using sim::PumpState;
using vexo::testing::waitFor;

constexpr int kPumps = 7;  // 1-5 each refused a step of its own; 6 and 7 sell
constexpr int kForever = 1000000;
const QString kLost = "Erro de comunicação entre a dll e o servidor.";

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class RefusingConcentrator : public ::testing::Test {
 protected:
  void SetUp() override {
    VEXO_REQUIRE_SERVER();
    db = db::Attachment::connect(*fresh.server());
    testing::oneFuelStation(db, kPumps, "100000");
    sim.setObserver([this](const std::string& command, const std::string& reply) { observe(command, reply); });
    port = sim.start();
  }
  void TearDown() override { db.close(); }

  // What the simulator answered, counted by command, and when each pump's
  // sale was confirmed.
  void observe(const std::string& command, const std::string& reply) {
    std::lock_guard lock(mutex);
    if (reply == std::string(1, zelt::wire::kNak)) ++refused[command];
    if (command == "B00") ++stateRequests;
    if (command.size() == 3 && command[0] == 'R' && reply == std::string(1, zelt::wire::kAck))
      confirmedAt[std::stoi(command.substr(1))].push_back(Clock::now());
  }
  long refusals(const std::string& command) {
    std::lock_guard lock(mutex);
    return refused[command];
  }
  long states() {
    std::lock_guard lock(mutex);
    return stateRequests;
  }
  std::size_t confirmations(int pump) {
    std::lock_guard lock(mutex);
    return confirmedAt[pump].size();
  }
  Clock::time_point lastConfirmation(int pump) {
    std::lock_guard lock(mutex);
    return confirmedAt[pump].back();
  }

  PumpState state(int pump) { return sim.forecourt().state(pump); }
  int fuelings(int pump) {
    db::Transaction tr(db);
    return tr.scalar("select count(*) from BICOENC where ID_BOMBA = :p", {{"p", pump}}).toInt();
  }
  // A customer at an authorised pump lifts the nozzle and pours; `hangUp`
  // ends the sale.
  void pour(int pump, std::int64_t millilitres) {
    ASSERT_TRUE(waitFor([&] { return state(pump) == PumpState::Authorised; }, 20000)) << pump;
    ASSERT_TRUE(sim.forecourt().liftNozzle(pump, 1));
    ASSERT_TRUE(waitFor([&] { return state(pump) == PumpState::Fueling; }, 20000));
    sim.forecourt().dispense(pump, millilitres);
  }
  void customer(int pump, std::int64_t millilitres) {
    pour(pump, millilitres);
    ASSERT_TRUE(sim.forecourt().hangUp(pump));
  }
  // The notices the program opened with this text (its console lines).
  int opened(const QString& text) { return int(monitor->errorOutput().count("Monitoria: aviso: " + text)); }
  bool saw(const QString& line) {
    return monitor->waitForErrorOutput(QRegularExpression(QRegularExpression::escape(line))).hasMatch();
  }

  static sim::ForecourtSetup forecourt() {
    sim::ForecourtSetup s;
    s.fuels = {{1, "Gasolina Comum", {5790, 5690}}};
    for (int n = 1; n <= kPumps; ++n) s.pumps.push_back({{1, 1000000 * n, 579000 * n}});
    return s;
  }

  db::testing::FreshDatabase fresh;
  db::Attachment db;
  sim::ConcentratorSim sim{forecourt()};
  std::unique_ptr<vexo::testing::ProgramRun> monitor;
  int port = 0;
  std::mutex mutex;  // the observer runs on the simulator's thread
  std::map<std::string, long> refused;
  std::map<int, std::vector<Clock::time_point>> confirmedAt;
  long stateRequests = 0;
};

QString ofPump(int pump, int code) {
  return QStringLiteral("Bomba %1: ").arg(pump, 2, 10, QChar('0')) + ErroParametroToStr(code);
}

TEST_F(RefusingConcentrator, EachRefusalIsOneNoticeAndThePollKeepsItsPaceWhileTheyStayOpen) {
  sim.inject(Fault::nak().on("S05").times(kForever));  // pump 5 is never authorised
  monitor = std::make_unique<vexo::testing::ProgramRun>(MONITORIA_PROGRAM, *fresh.server());
  monitor->environment().insert("VEXO_ZELT_PORT", QString::number(port));
  monitor->keepErrorOutput();
  monitor->start();
  for (int n : {1, 2, 3, 4, 6, 7}) ASSERT_TRUE(waitFor([&] { return state(n) == PumpState::Authorised; }, 20000)) << n;

  // The state read refused for 20 passes, then the concentrator away.
  sim.inject(Fault::nak().on("B00").times(20));
  ASSERT_TRUE(saw("Monitoria: aviso: " + ErroParametroToStr(kLerEstado)));
  ASSERT_TRUE(saw("Monitoria: aviso encerrado: " + ErroParametroToStr(kLerEstado)));
  sim.refuseConnections(true);
  sim.dropConnection();
  ASSERT_TRUE(saw("Monitoria: aviso: " + kLost));
  const auto away = Clock::now();
  ASSERT_TRUE(waitFor([&] { return Clock::now() - away > 3s; }, 10000));
  sim.refuseConnections(false);
  ASSERT_TRUE(saw("Monitoria: aviso encerrado: " + kLost));
  const auto back = Clock::now();

  // Pump 1 (the one selected, whose running amount is read) is refused
  // its running amount while it pours; pump 2 its sale, pump 3 its totals,
  // pump 4 its confirmation.
  sim.inject(Fault::nak().on("A01").times(kForever));
  sim.inject(Fault::nak().on("A02").times(kForever));
  sim.inject(Fault::nak().on("C03").times(kForever));
  sim.inject(Fault::nak().on("R04").times(kForever));
  pour(1, 5000);
  for (int n : {2, 3, 4}) customer(n, 10000 * n);
  ASSERT_TRUE(saw("Monitoria: aviso: " + ofPump(1, kLerRtm)));
  ASSERT_TRUE(saw("Monitoria: aviso: " + ofPump(2, kLerVenda)));
  ASSERT_TRUE(saw("Monitoria: aviso: " + ofPump(3, kLerTotais)));
  ASSERT_TRUE(saw("Monitoria: aviso: " + ofPump(4, kConfirmarLeituraVenda)));
  ASSERT_TRUE(saw("Monitoria: aviso: " + ofPump(5, kAutorizarBomba)));

  // 20 s with every box open: customers at pumps 6 and 7 one after another.
  const auto windowStart = Clock::now();
  const long statesBefore = states();
  std::vector<double> recordedAfter;
  for (int sale = 0; Clock::now() - windowStart < 20s; ++sale) {
    const int pump = 6 + sale % 2;
    const std::size_t before = confirmations(pump);
    const int rowsBefore = fuelings(pump);
    customer(pump, 2000 + 100 * sale);
    const auto ended = Clock::now();
    ASSERT_TRUE(waitFor([&] { return confirmations(pump) > before; }, 20000)) << "sale " << sale;
    recordedAfter.push_back(ms(lastConfirmation(pump) - ended));
    EXPECT_EQ(fuelings(pump), rowsBefore + 1) << "recorded before it was confirmed";
  }
  const auto window = Clock::now() - windowStart;
  const double pace = (states() - statesBefore) / std::chrono::duration<double>(window).count();
  // A poll held by a box would send nothing and record nothing for the
  // whole 20 s; the bounds leave a loaded machine's slowness room (the
  // figures printed below are what the pace really is).
  EXPECT_GT(pace, 2.0) << "state requests a second with the boxes open";
  ASSERT_FALSE(recordedAfter.empty());
  const double slowest = *std::max_element(recordedAfter.begin(), recordedAfter.end());
  EXPECT_LT(slowest, 5000.0) << "each sale of pumps 6 and 7 recorded and confirmed while the boxes stay open";

  // However often each was refused, one notice each.
  for (int pump = 1; pump <= 5; ++pump) {
    const int code = std::array{kLerRtm, kLerVenda, kLerTotais, kConfirmarLeituraVenda, kAutorizarBomba}[pump - 1];
    EXPECT_EQ(opened(ofPump(pump, code)), 1) << pump;
  }
  EXPECT_EQ(opened(ErroParametroToStr(kLerEstado)), 1);
  EXPECT_EQ(opened(kLost), 1) << "one notice for the outage, for all pumps";
  EXPECT_EQ(int(monitor->errorOutput().count("Monitoria: aviso: Bomba 06")), 0);
  EXPECT_EQ(int(monitor->errorOutput().count("Monitoria: aviso: Bomba 07")), 0);
  EXPECT_EQ(fuelings(2), 0);
  EXPECT_EQ(fuelings(3), 0);
  EXPECT_EQ(fuelings(4), 1) << "recorded once, its confirmation refused";

  std::cout << "outage of " << ms(back - away) / 1000 << " s; then for " << ms(window) / 1000
            << " s with the notices open: " << (states() - statesBefore) << " state requests (" << pace
            << " a second), " << recordedAfter.size() << " sales of pumps 6 and 7, each confirmed (after its record) "
            << *std::min_element(recordedAfter.begin(), recordedAfter.end()) << "-" << slowest
            << " ms after its end; refused at the simulator: B00 " << refusals("B00") << ", A01 " << refusals("A01")
            << ", A02 " << refusals("A02") << ", C0311 " << refusals("C0311") << ", R04 " << refusals("R04") << ", S05 "
            << refusals("S05") << "; one notice each\n";

  // The concentrator answers again: each notice goes, each sale once.
  sim.clearFaults();
  sim.forecourt().hangUp(1);
  for (int pump = 1; pump <= 4; ++pump) {
    const int code = std::array{kLerRtm, kLerVenda, kLerTotais, kConfirmarLeituraVenda}[pump - 1];
    EXPECT_TRUE(saw("Monitoria: aviso encerrado: " + ofPump(pump, code))) << pump;
  }
  EXPECT_TRUE(saw("Monitoria: aviso encerrado: " + ofPump(5, kAutorizarBomba)));
  ASSERT_TRUE(waitFor(
      [&] {
        for (int n = 1; n <= 5; ++n)
          if (state(n) != PumpState::Authorised) return false;
        return true;
      },
      20000));
  for (int pump = 1; pump <= 4; ++pump) EXPECT_EQ(fuelings(pump), 1) << pump;
  EXPECT_TRUE(monitor->terminate());
}

}  // namespace
}  // namespace vexo::monitoria
