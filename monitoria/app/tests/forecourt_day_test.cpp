// A forecourt day as the program runs it: the registrations read from a
// station database, the recorder writing to it, the real library and the
// simulator with pumps in every state. Fuelings are recorded while the
// windows are open, and the main window, the other windows and the report
// pages are saved as pictures (build/tests/screenshots) for a look.
#include <ibase.h>  // iberror.h needs its types
#include <iberror.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "db/testing/fresh_database.h"
#include "monitoria/app/commands_frm.h"
#include "monitoria/app/legend_frm.h"
#include "monitoria/app/monitor_reports.h"
#include "monitoria/app/preset_frm.h"
#include "monitoria/app/pump_box.h"
#include "monitoria/app/pump_info_frm.h"
#include "monitoria/app/tests/monitor_fixture.h"
#include "monitoria/forecourt/monitor_profile.h"
#include "monitoria/forecourt/recording_queue.h"
#include "monitoria/forecourt/tests/station_rows.h"
#include "monitoria/forecourt/zelt_utils.h"
#include "platform/report/render.h"
#include "monitoria/forecourt/monitor_data_module.h"
#include "shared/data/data_module.h"
#include "shared/db/db.h"
#include "platform/testing/screenshot.h"

namespace vexo::monitoria::testing {
namespace {

using sim::PumpState;

void save(QWidget& widget, const QString& name) { vexo::testing::checkScreenshot(&widget, name); }

void save(const report::Report& report, const QString& name) {
  auto pages = report::renderImages(report, 110);
  ASSERT_FALSE(pages.empty());
  ASSERT_TRUE(pages[0].save(vexo::testing::screenshotFolder() + "/" + name + ".png"));
}

class ForecourtDay : public ::testing::Test {
 protected:
  static constexpr int kPumps = 8;

  ForecourtDay() : sim(forecourtOf(kPumps)), zelt(ZELT32_LIBRARY, sim.start()) {
    setCurrentProgram(monitoria::program());
    {
      db::Attachment setup = db::Attachment::connect(fresh.embedded());
      db::Transaction tr(setup);
      StationRows rows(tr);
      const int ana = rows.attendant("Ana Souza"), bruno = rows.attendant("Bruno Lima");
      const int gasolina = rows.product(1, "Gasolina Comum", "5.790", "20000");
      const int etanol = rows.product(2, "Etanol", "3.990", "15000");
      const int t1 = rows.tank(1, gasolina, "20000"), t2 = rows.tank(2, etanol, "15000");
      for (int n = 1; n <= kPumps; ++n) {
        // Pumps 3 and 7 wait for the operator; the others authorise themselves.
        const int pump = rows.pump(n, n % 2 ? ana : bruno, 2, n == 3 || n == 7 ? 0 : 1);
        rows.nozzle(pump, 1, gasolina, t1);
        rows.nozzle(pump, 2, etanol, t2);
      }
      tr.commit();
    }
    dm.connectDatabase(fresh.embedded());
    // The program's recorder, on a connection of its own: the test reads
    // through the data module's meanwhile.
    recorder = std::make_unique<RecordingQueue>(db::Attachment::connect(fresh.embedded()),
                                                [p = fresh.embedded()] { return db::Attachment::connect(p); });
    db::Attachment database = dm.IBDatabase1();
    window = std::make_unique<TMonitoriaFrm>(zelt.api(), *recorder, loadStation(database),
                                             MonitorOptions{{}, [database] { return readFuels(database); }});
    dm.IBTransaction1().commit();  // as the program does: only the recorder writes, in its own transactions
    window->resize(1480, 940);
    window->show();
  }
  ~ForecourtDay() override {
    window.reset();
    recorder.reset();
    dm.disconnectDatabase();
  }

  TBomba& pump(int n) { return *window->monitor()->pump(n); }
  bool shows(int n, char state) {
    return waitFor([&] { return pump(n).state() == state; });
  }
  int rows(const char* table) {
    db::Transaction tr(dm.IBDatabase1());
    int count = int(tr.scalar(QString("select count(*) from ") + table).toInt());
    tr.commit();
    return count;
  }
  // Every pump in a state of its own; pump 1, the selected one, fueling.
  void busyForecourt() {
    auto& f = sim.forecourt();
    for (int n : {1, 2, 4, 5, 6, 8}) ASSERT_TRUE(shows(n, '9')) << n;
    ASSERT_TRUE(shows(3, '1'));
    f.liftNozzle(8, 2);
    ASSERT_TRUE(shows(8, '2'));
    f.dispense(8, 31250);
    f.hangUp(8);
    ASSERT_TRUE(waitFor([&] { return rows("BICOENC") == 1; }));
    pump(4).FecharBomba();
    f.liftNozzle(5, 1);
    ASSERT_TRUE(shows(5, '2'));
    f.dispense(5, 7400);
    pump(5).DesautorizarBomba();  // paused
    f.setOffline(6, true);
    f.liftNozzle(3, 1);  // waits for the operator: "Bico Fora"
    f.liftNozzle(1, 1);
    ASSERT_TRUE(shows(1, '2'));
    f.dispense(1, 18430);
    for (auto [n, state] : {std::pair{4, '6'}, {5, '8'}, {6, '0'}, {3, '5'}}) ASSERT_TRUE(shows(n, state)) << n;
    ASSERT_TRUE(waitFor([&] { return window->LabelTotalPagar->text() == "106,71"; }));
  }

  db::testing::FreshDatabase fresh;
  sim::ConcentratorSim sim;
  LoadedZelt32 zelt;
  HookedPrompt prompt;
  data::TDM1 dm{monitoria::monitorDataModule()};
  std::unique_ptr<RecordingQueue> recorder;
  std::unique_ptr<TMonitoriaFrm> window;
};

TEST_F(ForecourtDay, FuelingsAreRecordedWhileTheWindowsAreOpenInScreenshots) {
  busyForecourt();
  save(*window, "main-window-fueling");
  EXPECT_EQ(window->pumpBox(8)->Litros->text(), "31,250");
  EXPECT_EQ(window->pumpBox(8)->TotalPagar->text(), "R$ 124,69");
  EXPECT_EQ(window->pumpBox(6)->stateText(), "Fora do Ar");

  // The customer at pump 1 finishes while the pump information window is open.
  onModal<TEncerrantesListMFrm>([&](TEncerrantesListMFrm& w) {
    w.resize(900, 560);
    sim.forecourt().dispense(1, 1570);  // 20 litres in all
    sim.forecourt().hangUp(1);
    ASSERT_TRUE(waitFor([&] { return rows("BICOENC") == 2 && w.LabelUltBico->text() == "Bico 01"; }));
    ASSERT_TRUE(waitFor([&] { return w.StatusLabel->text() == "Autorizada"; }));
    save(w, "pump-information");
    save(pumpReport(w.texts(), window->logoPath()), "report-pump");
  });
  window->BitBtn2->click();
  EXPECT_EQ(rows("BICOENC_TEMP"), 2);
  {
    db::Transaction tr(dm.IBDatabase1());
    EXPECT_EQ(tr.scalar("select LITROS from BICOENC where ID_BOMBA = 1").toDecimal(), dec("20"));
    EXPECT_EQ(tr.scalar("select COD_FRENTISTA from BICOENC where ID_BOMBA = 1").toInt(),
              tr.scalar("select COD_FRENTISTA from FRENTISTA where NOME = 'Ana Souza'").toInt());
    tr.commit();
  }

  onModal<TComandosPistaMFrm>([&](TComandosPistaMFrm& w) {
    w.resize(560, 420);
    save(w, "forecourt-commands");
  });
  window->BitBtn6->click();
  onModal<TLegendaEstadoListMFrm>([&](TLegendaEstadoListMFrm& w) { save(w, "legend"); });
  window->openLegend();
  window->GBoxBomba1Click(2);
  onModal<TPresetBicoFrm>([&](TPresetBicoFrm& w) { save(w, "preset"); });
  window->BitBtn3->click();

  // A recording failure's notice: not modal, the poll goes on beneath it.
  const QString failure =
      SaleFailureToStr(3, db::DbError("lock conflict on no wait transaction", 0, {isc_lock_conflict}));
  emit window->monitor()->OnNotice(3, kRecording, failure);
  QMessageBox* notice = window->notice(3, kRecording);
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->windowModality(), Qt::NonModal);
  EXPECT_EQ(notice->text(), failure);
  EXPECT_EQ(window->noticesShown(), QStringList{failure});
  save(*notice, "notice-recording-failure");
  sim.forecourt().liftNozzle(2, 1);
  EXPECT_TRUE(shows(2, '2')) << "polled and authorised with the notice open";
  notice->close();
  // A sale of a fuel the pump's nozzles do not sell, waiting at the concentrator.
  emit window->monitor()->OnNotice(2, kUnmappedProduct, UnmappedProductToStr(2, 7));
  ASSERT_NE(window->notice(2, kUnmappedProduct), nullptr);
  save(*window->notice(2, kUnmappedProduct), "notice-unmapped-product");
  window->notice(2, kUnmappedProduct)->close();

  save(allPumpsReport(*window->monitor()), "report-all-pumps");
  save(legendReport(window->logoPath()), "report-legend");
  EXPECT_TRUE(prompt.boxes().empty()) << prompt.texts().join(" | ").toStdString();
}

}  // namespace
}  // namespace vexo::monitoria::testing
