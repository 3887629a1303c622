// Every window of the monitor on the forecourt's 1024 x 768 screen: the
// main window maximised with twelve pumps of four nozzles, one fuel with a
// name of the 50 characters a name may have, the preset, pump information,
// forecourt commands and legend windows, a notice and the report previews
// each fit it with all their controls whole; their pictures are left in
// build/screenshots/ (*-1024x768.png).
#include <QLabel>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPushButton>

#include "monitoria/app/commands_frm.h"
#include "monitoria/app/legend_frm.h"
#include "monitoria/app/preset_frm.h"
#include "monitoria/app/pump_info_frm.h"
#include "monitoria/app/tests/monitor_fixture.h"
#include "monitoria/forecourt/poll_notices.h"
#include "platform/testing/screenshot.h"

namespace vexo::monitoria::testing {
namespace {

using vexo::testing::checkStationScreenshot;

class StationScreen : public SimulatedMonitor {
 protected:
  StationScreen() : SimulatedMonitor(12, {1, 2, 3, 1}) {
    for (NozzleSetup& nozzle : station.nozzles)
      if (nozzle.product == 1) nozzle.productName = kLongName;
  }
  static inline const QString kLongName = "Gasolina Comum Aditivada Podium com Alta Octanagem";

  void openOnTheStationScreen() {
    window = std::make_unique<TMonitoriaFrm>(zelt.api(), sales, station,
                                             MonitorOptions{{}, [this] { return committedFuels; }});
    vexo::testing::showOnStationScreen(window.get(), true);
  }
  // Judges the preview the click opens, then closes it.
  void expectPreviewFits(QPushButton* print, const QString& name) {
    bool judged = false;
    onModal<QPrintPreviewDialog>([&](QPrintPreviewDialog& preview) {
      checkStationScreenshot(&preview, name);
      judged = true;
    });
    print->click();
    EXPECT_TRUE(judged) << name.toStdString();
  }
};

TEST_F(StationScreen, EveryWindowFitsWithAllItsControlsScreenshot) {
  openOnTheStationScreen();
  ASSERT_EQ(kLongName.size(), 50);
  ASSERT_TRUE(monitorShows(1, '9'));
  // Pump 1, the one selected, has sold: the display shows its longest texts.
  sim.forecourt().liftNozzle(1, 1);
  ASSERT_TRUE(monitorShows(1, '2'));
  sim.forecourt().dispense(1, 123456);
  sim.forecourt().hangUp(1);
  ASSERT_TRUE(waitFor([&] { return window->LabelProduto->text() == kLongName; }));
  checkStationScreenshot(window.get(), "main-window-1024x768");

  onModal<TPresetBicoFrm>([&](TPresetBicoFrm& w) { checkStationScreenshot(&w, "preset-1024x768"); });
  window->BitBtn3->click();
  onModal<TEncerrantesListMFrm>([&](TEncerrantesListMFrm& w) {
    checkStationScreenshot(&w, "pump-information-1024x768");
    expectPreviewFits(w.BitBtn04, "report-preview-pump-1024x768");
  });
  window->BitBtn2->click();
  onModal<TComandosPistaMFrm>([&](TComandosPistaMFrm& w) {
    checkStationScreenshot(&w, "forecourt-commands-1024x768");
    expectPreviewFits(w.BitBtn1, "report-preview-all-pumps-1024x768");
  });
  window->BitBtn6->click();
  onModal<TLegendaEstadoListMFrm>([&](TLegendaEstadoListMFrm& w) {
    checkStationScreenshot(&w, "legend-1024x768");
    expectPreviewFits(w.BtnImprimir, "report-preview-legend-1024x768");
  });
  window->openLegend();

  emit window->monitor()->OnNotice(2, kLerVenda, "Bomba 02: " + ErroParametroToStr(kLerVenda));
  ASSERT_NE(window->notice(2, kLerVenda), nullptr);
  checkStationScreenshot(window->notice(2, kLerVenda), "notice-1024x768");
}

}  // namespace
}  // namespace vexo::monitoria::testing
