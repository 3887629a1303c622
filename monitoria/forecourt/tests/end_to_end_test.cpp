// The whole road of a fueling: a station database, the monitor's objects
// built from it, the real Zelt32 library and the concentrator simulator,
// with the poll running on its timer while a customer fuels.
#include <gtest/gtest.h>

#include "db/testing/fresh_database.h"
#include "monitoria/forecourt/monitor_profile.h"
#include "monitoria/forecourt/recording_queue.h"
#include "monitoria/forecourt/station.h"
#include "monitoria/forecourt/testing/loaded_zelt32.h"
#include "shared/testing/wait_for.h"
#include "monitoria/forecourt/tests/station_rows.h"
#include "monitoria/forecourt/zelt.h"
#include "monitoria/forecourt/monitor_data_module.h"
#include "shared/data/data_module.h"
#include "shared/db/db.h"
#include "shared/program.h"
#include "shared/testing/recording_prompt.h"
#include "sim/concentrator/concentrator_sim.h"

namespace vexo::monitoria {
namespace {

using sim::PumpState;
using testing::dec;
using vexo::testing::waitFor;

// Builds a fresh database holding one pump with a gasoline nozzle and an ethanol nozzle. It then
// runs the monitor on that database against the simulated concentrator, through the loaded
// library.
class EndToEnd : public ::testing::Test {
 protected:
  EndToEnd() {
    setCurrentProgram(monitoria::program());
    {
      db::Attachment setup = db::Attachment::connect(fresh.embedded());
      db::Transaction tr(setup);
      testing::StationRows rows(tr);
      int ana = rows.attendant("Ana");
      // The fourth argument is the stock that the test later finds lowered by the 20.5 litres sold
      // (1000 to 979.5).
      gasolina = rows.product(1, "Gasolina Comum", "5.790", "1000");
      int etanol = rows.product(2, "Etanol", "3.990", "1000");
      int pump = rows.pump(1, ana, 2, 1);
      rows.nozzle(pump, 1, gasolina, rows.tank(1, gasolina, "10000"));
      rows.nozzle(pump, 2, etanol, rows.tank(2, etanol, "10000"));
      tr.commit();
      // Committed and closed before the data module connects, so every later reading sees these
      // rows.
      setup.close();
    }
    dm.connectDatabase(fresh.embedded());
    // The program's recorder, on a connection of its own: the test reads
    // through the data module's meanwhile.
    recorder = std::make_unique<RecordingQueue>(db::Attachment::connect(fresh.embedded()),
                                                [p = fresh.embedded()] { return db::Attachment::connect(p); });
    monitor = std::make_unique<TZelt>(zelt.api(), *recorder);
    addStation(*monitor, loadStation(dm.IBDatabase1()));
    // Selecting a pump makes the poll read its running amount on every pass.
    monitor->selectPump(monitor->pumps().begin()->first);
    // Collects every state pump 1 reports, so backAtNotAuthorised can check that a '3' (Fim de
    // Venda) went by.
    QObject::connect(monitor->pump(1), &TBomba::OnStatus,
                     [this](TBomba*, char state, const QString&) { states.push_back(state); });
  }
  ~EndToEnd() override {
    // The monitor holds a reference to the recorder, so the monitor goes first; the data module is
    // disconnected last.
    monitor.reset();
    recorder.reset();
    dm.disconnectDatabase();
  }

  static sim::ForecourtSetup forecourt() {
    sim::ForecourtSetup s;
    // Level 1 of gasoline is 5790, which the recording stores as PRECO 5.79.
    s.fuels = {{1, "Gasolina Comum", {5790, 5690}}, {2, "Etanol", {3990, 3890}}};
    // Nozzle 1's volume total is 1234567 mL. After the 20500 mL sale it reaches 1255067 mL, which
    // is the 1255.067 expected in BICOENC_TEMP.
    s.pumps = {{{1, 1234567, 714820}, {2, 845000, 337155}}};
    return s;
  }
  Decimal scalar(const QString& sql) {
    db::Transaction tr(dm.IBDatabase1());
    Decimal v = tr.scalar(sql).toDecimal();
    tr.commit();
    return v;
  }
  int rows(const char* table) { return int(scalar(QString("select count(*) from ") + table).units()); }
  // A customer at pump 1: lifts nozzle 1, waits for the monitor to authorise
  // the pump, pours 20.5 litres and hangs up.
  void customerFuels() {
    ASSERT_TRUE(sim.forecourt().liftNozzle(1, 1));
    // The pump fuels only once the poll has authorised it, so this waits for the monitor's own
    // authorisation.
    ASSERT_TRUE(waitFor([&] { return sim.forecourt().state(1) == PumpState::Fueling; }));
    // 20500 mL, the 20.5 litres expected in BICOENC.
    sim.forecourt().dispense(1, 20500);
    ASSERT_TRUE(sim.forecourt().hangUp(1));
  }
  bool backAtNotAuthorised() {
    // State 1 on both sides is not enough on its own: a '3' among the states shows that the sale
    // ended through Fim de Venda, not that the pump never left 1.
    return sim.forecourt().state(1) == PumpState::NotAuthorised && monitor->pump(1)->state() == '1' &&
           std::find(states.begin(), states.end(), '3') != states.end();
  }

  db::testing::FreshDatabase fresh;
  sim::ConcentratorSim sim{forecourt()};
  testing::LoadedZelt32 zelt{ZELT32_LIBRARY, sim.start()};
  vexo::testing::RecordingPrompt prompt;
  vexo::testing::ManualClock clock{QDateTime(QDate(2024, 5, 10), QTime(18, 45))};  // held still: one authorisation
  data::TDM1 dm{monitoria::monitorDataModule()};
  std::unique_ptr<RecordingQueue> recorder;
  std::unique_ptr<TZelt> monitor;
  std::vector<char> states;
  int gasolina = 0;
};

TEST_F(EndToEnd, ACustomersFuelingIsRecordedOnceAndThePumpIsFreeAgain) {
  monitor->Start();
  customerFuels();
  ASSERT_TRUE(waitFor([&] { return backAtNotAuthorised(); }));

  // One row in each table: the sale was recorded once.
  EXPECT_EQ(rows("BICOENC"), 1);
  EXPECT_EQ(rows("BICOENC_TEMP"), 1);
  EXPECT_EQ(scalar("select LITROS from BICOENC"), dec("20.5"));
  EXPECT_EQ(scalar("select ENC_LITROS from BICOENC_TEMP"), dec("1255.067"));
  EXPECT_EQ(scalar("select PRECO from BICOENC"), dec("5.79"));
  EXPECT_EQ(scalar("select EST_ATUAL from PRODUTOS where ID_PRODUTOS = 1"), dec("979.5"));
  // The tank's 10000 litres less the 20.5 sold.
  EXPECT_EQ(scalar("select LITROS_ATUAL from TANQUE where ID_TANQUE = 1"), dec("9979.5"));
  EXPECT_EQ(monitor->pump(1)->stateText(), "Não Autorizada");
  EXPECT_EQ(monitor->pump(1)->currentNozzle(), 1);
  // The poll's failures are notices only, so no box may have been shown.
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(EndToEnd, ASaleWhoseConfirmationFailedIsConfirmedWithoutASecondRecord) {
  // The concentrator refuses the confirmation of the sale, which is already recorded, so the next
  // pass must confirm it alone.
  sim.inject(sim::Fault::nak().on('R'));
  QStringList notices;
  QObject::connect(monitor.get(), &TZelt::OnNotice, [&](int, int, const QString& text) { notices << text; });
  monitor->Start();
  customerFuels();
  ASSERT_TRUE(waitFor([&] { return backAtNotAuthorised(); }));
  EXPECT_TRUE(prompt.boxes.empty());
  // The refused confirmation's notice is shown once and only once, although the confirmation is
  // tried again.
  EXPECT_EQ(notices, QStringList{"Bomba 01: ZeltConfirmarLeituraVenda - Erro nos parâmetros. O número de bomba é "
                                 "incorreto ou a bomba está em estado FIMDEVENDA."});
  // Still one row: confirming again did not record the sale a second time.
  EXPECT_EQ(rows("BICOENC"), 1);
  EXPECT_EQ(rows("BICOENC_TEMP"), 1);
  EXPECT_EQ(scalar("select EST_ATUAL from PRODUTOS where ID_PRODUTOS = 1"), dec("979.5"));
}

}  // namespace
}  // namespace vexo::monitoria
