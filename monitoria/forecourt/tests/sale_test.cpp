// The poll over the real Zelt32 library against the concentrator
// simulator: a customer's fueling from the lifted nozzle to the confirmed
// sale, a refused totals reading, and a connection that goes away, each
// told in a notice that never holds the poll.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "db/testing/gtest_qt.h"
#include "monitoria/forecourt/monitor_profile.h"
#include "monitoria/forecourt/testing/loaded_zelt32.h"
#include "shared/testing/wait_for.h"
#include "monitoria/forecourt/tests/scripted_zelt.h"
#include "monitoria/forecourt/zelt.h"
#include "shared/program.h"
#include "shared/testing/recording_prompt.h"
#include "sim/concentrator/concentrator_sim.h"

namespace vexo::monitoria {
namespace {

using sim::Fault;
using sim::PumpState;
using ::testing::ElementsAre;

// Pump 1: Gasolina (1) on nozzle 1, with closing totals beyond 32 bits, and
// Etanol (2) on nozzle 2. Pump 2: Gasolina.
sim::ForecourtSetup forecourt() {
  sim::ForecourtSetup s;
  s.fuels = {{1, "Gasolina Comum", {5790, 5690}}, {2, "Etanol", {3990, 3890}}};
  // Pump 1, nozzle 1 opens with a volume total of 2999990000, above the signed 32-bit limit of
  // 2147483647, and a money total of 2147480000, 3647 below that limit, so any sale over 3647
  // cents pushes the closing money total past it as well.
  s.pumps = {{{1, 2999990000LL, 2147480000LL}, {2, 0, 0}}, {{1, 0, 0}}};
  return s;
}

// Each test gets a fresh simulator, a library connected to it, and a monitor that writes sales
// into `recorder`; `notices` and `cleared` collect the monitor's signals so tests can count them.
class SaleAtTheSimulator : public ::testing::Test {
 protected:
  SaleAtTheSimulator() {
    setCurrentProgram(monitoria::program());
    // Mirrors the simulator's forecourt: pump 1 has two nozzles, attendant 5 and automatic
    // authorisation, and pump 2 has no automatic authorisation; the first test expects attendant 5
    // on the recorded fueling.
    monitor.AddBomba({1, 2, 5, "Ana", true});
    monitor.AddBico({1, 1, 1, 101, 1, "Gasolina Comum", "LT"});
    monitor.AddBico({1, 2, 2, 102, 2, "Etanol", "LT"});
    monitor.AddBomba({2, 1, 5, "Ana", false});
    monitor.AddBico({2, 1, 1, 101, 1, "Gasolina Comum", "LT"});
    // Pump 1 is the watched pump; while it fuels, the first test expects a running-amount request
    // for it on every tick.
    monitor.selectPump(1);
    QObject::connect(&monitor, &TZelt::OnNotice, [this](int pump, int kind, const QString& text) {
      notices.push_back({pump, kind, text});
    });
    QObject::connect(&monitor, &TZelt::OnNoticeCleared, [this](int pump, int kind) {
      cleared.push_back({pump, kind});
    });
  }
  struct Notice {
    int pump, kind;
    QString text;
  };
  // The commands the simulator got since the last look, without the state requests.
  std::vector<std::string> commands() {
    auto all = sim.commands();
    sim.clearCommands();
    // Every tick sends "B00" as the state request, so dropping all of them leaves only the
    // commands the poll sends in answer to what it read.
    all.erase(std::remove(all.begin(), all.end(), "B00"), all.end());
    return all;
  }
  sim::Forecourt& pumps() { return sim.forecourt(); }

  // Members are built in declaration order, so `sim` must come before `zelt`, which connects to
  // `sim.start()`, and `zelt` and `recorder` must come before `monitor`.
  sim::ConcentratorSim sim{forecourt()};
  testing::LoadedZelt32 zelt{ZELT32_LIBRARY, sim.start()};
  testing::RecordedSales recorder;
  vexo::testing::RecordingPrompt prompt;
  vexo::testing::ManualClock clock{QDateTime(QDate(2024, 5, 10), QTime(9, 0))};
  TZelt monitor{zelt.api(), recorder};
  std::vector<Notice> notices;
  std::vector<std::pair<int, int>> cleared;
};

TEST_F(SaleAtTheSimulator, FromTheLiftedNozzleToTheConfirmedSale) {
  ASSERT_TRUE(pumps().liftNozzle(1, 1));
  monitor.TimerTick();
  EXPECT_THAT(commands(), ElementsAre("S01")) << "a lifted nozzle is authorised at once";
  // The monitor still shows the state it read before it authorised ('5', "Bico Fora"), while the
  // simulator has already moved on to fueling.
  EXPECT_EQ(monitor.pump(1)->state(), '5');
  EXPECT_EQ(pumps().state(1), PumpState::Fueling);

  std::vector<std::int64_t> running, expected;
  QObject::connect(monitor.pump(1), &TBomba::OnLerRTM, [&](TBomba*, int cents) { running.push_back(cents); });
  // The two amounts add up, 10000 + 10500 = 20500 ml, which is the volume the sale must record;
  // `expected` keeps the simulator's cents after each step, to compare with the amounts the
  // monitor reported.
  for (std::int64_t millilitres : {10000, 10500}) {
    pumps().dispense(1, millilitres);
    expected.push_back(pumps().pump(1).sale.cents);
    monitor.TimerTick();
  }
  EXPECT_THAT(commands(), ElementsAre("A01", "A01")) << "the watched pump's running amount";
  EXPECT_EQ(running, expected);
  EXPECT_EQ(monitor.pump(1)->runningAmount(), expected.back());
  EXPECT_EQ(monitor.pump(1)->stateText(), "Abastecendo");

  ASSERT_TRUE(pumps().hangUp(1));
  const sim::Sale sold = pumps().pump(1).sale;
  monitor.TimerTick();
  // The totals are read before the sale is confirmed; the second test shows that when the totals
  // read is refused, no confirmation is sent.
  EXPECT_THAT(commands(), ElementsAre("A01", "C0111", "R01"));
  ASSERT_EQ(recorder.sales.size(), 1u);
  ASSERT_EQ(recorder.sales[0].size(), 1u) << "only the nozzle of the sale's fuel";
  const Fueling& f = recorder.sales[0][0];
  EXPECT_EQ(f.pump, 1);
  EXPECT_EQ(f.nozzle, 1);
  EXPECT_EQ(f.attendant, 5);
  EXPECT_EQ(f.product, 1);
  EXPECT_EQ(f.millilitres, 20500);
  EXPECT_EQ(f.cents, sold.cents);
  EXPECT_EQ(f.price, 5790);
  // 2999990000 + 20500 = 3000010500, which only a total wider than 32 bits holds.
  EXPECT_EQ(f.volumeTotal, 2999990000LL + 20500) << "closing totals read whole";
  EXPECT_EQ(f.moneyTotal, 2147480000LL + sold.cents);
  EXPECT_EQ(monitor.pump(1)->stateText(), "Fim de Venda");
  EXPECT_EQ(pumps().state(1), PumpState::NotAuthorised) << "confirmed";

  // The next tick comes four seconds later on the manual clock, and by then the pump shows "Não
  // Autorizada" again.
  clock.moment = clock.moment.addSecs(4);
  monitor.TimerTick();
  EXPECT_THAT(commands(), ElementsAre("S01")) << "back at Não Autorizada, authorised again";
  EXPECT_EQ(monitor.pump(1)->stateText(), "Não Autorizada");
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(SaleAtTheSimulator, ARefusedTotalsReadingLeavesTheSaleAtTheConcentratorForTheNextPass) {
  // With automatic authorisation off for pump 1 as well, no tick sends "S01", so the expected
  // commands hold only pump 2's sale; pump 2 is authorised by sending "S02" straight to the
  // simulator.
  monitor.pump(1)->setAutoAuthorise(false);
  pumps().handle("S02");
  pumps().liftNozzle(2, 1);
  pumps().dispense(2, 5000);
  pumps().hangUp(2);
  // A refusal answers this tick's totals read; the next tick's totals read goes through, and the
  // sale is finished then.
  sim.inject(Fault::nak().on('C'));
  monitor.TimerTick();
  EXPECT_THAT(commands(), ElementsAre("A02", "C0211"));
  EXPECT_TRUE(prompt.boxes.empty());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].pump, 2);
  EXPECT_EQ(notices[0].kind, kLerTotais);
  // The notice text is the refusal message for function 18, with the pump number in front.
  EXPECT_EQ(notices[0].text,
            "Bomba 02: ZeltLerTotais - Erro nos parâmetros ou o comando não pode ser executado no estado atual da "
            "bomba");
  EXPECT_TRUE(recorder.sales.empty());
  // No "R02" was sent, so the sale stays at the concentrator for the next tick.
  EXPECT_EQ(pumps().state(2), PumpState::EndOfSale) << "not confirmed";

  monitor.TimerTick();
  EXPECT_THAT(commands(), ElementsAre("A02", "C0211", "R02"));
  EXPECT_EQ(recorder.sales.size(), 1u);
  EXPECT_EQ(pumps().state(2), PumpState::NotAuthorised);
  EXPECT_EQ(notices.size(), 1u);
  // The notice is cleared once, for the same pump and kind, when the totals read succeeds.
  EXPECT_EQ(cleared, (std::vector<std::pair<int, int>>{{2, kLerTotais}})) << "the pump answered again";
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(SaleAtTheSimulator, ALostConnectionIsOneNoticeUntilTheConcentratorAnswersAgain) {
  const QString lost = "Erro de comunicação entre a dll e o servidor.";
  // A first tick while connected, so the loss that follows breaks a working connection.
  monitor.TimerTick();
  sim.refuseConnections(true);
  sim.dropConnection();
  // The loss may not show on the first tick, so the test keeps ticking until a notice arrives.
  ASSERT_TRUE(vexo::testing::waitFor([&] {
    monitor.TimerTick();
    return !notices.empty();
  }));
  // More failing ticks must not raise the notice again.
  for (int pass = 0; pass < 5; ++pass) monitor.TimerTick();
  ASSERT_EQ(notices.size(), 1u) << "one notice while it lasts";
  // A lost connection is reported for pump 0, not for any one pump.
  EXPECT_EQ(notices[0].pump, 0);
  EXPECT_EQ(notices[0].text, lost);
  EXPECT_TRUE(cleared.empty());
  sim.refuseConnections(false);
  EXPECT_TRUE(vexo::testing::waitFor([&] {
    monitor.TimerTick();
    return !cleared.empty();
  })) << "the poll goes on by itself once the concentrator is back";
  // The state request of a later tick is what finds the concentrator again, so the notice is
  // cleared under kLerEstado.
  EXPECT_EQ(cleared, (std::vector<std::pair<int, int>>{{0, kLerEstado}}));
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_TRUE(prompt.boxes.empty());
}

}  // namespace
}  // namespace vexo::monitoria
