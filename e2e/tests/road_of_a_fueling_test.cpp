// The road of one fueling through the whole station, on one database of the
// local server: the Monitoria program records a customer's fueling from the
// concentrator simulator; the island's main window opens the sale screen,
// which sells it through the waiting-fueling picker and FecharPedido on the
// emulated Bematech FI II printer; the Mirante_A program shows the fueling
// and the sale to an HTTP client.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <memory>

#include "db/testing/fresh_database.h"
#include "ilha/app/principal_frm.h"
#include "ilha/island_profile.h"
#include "ilha/sale/island_data_module.h"
#include "ilha/sale/bicoenc_temp_list_frm.h"
#include "ilha/sale/venda_frm.h"
#include "mirante/tests/mirante_fixture.h"
#include "shared/testing/wait_for.h"
#include "monitoria/forecourt/tests/station_rows.h"
#include "platform/ecf/bemafi32.h"
#include "shared/config/config_file.h"
#include "shared/data/data_module.h"
#include "shared/db/db.h"
#include "shared/program.h"
#include "platform/testing/modal_watch.h"
#include "shared/testing/program_run.h"
#include "shared/testing/recording_prompt.h"
#include "sim/concentrator/concentrator_sim.h"

namespace vexo {
namespace {

using mirante::testing::Browser;
using mirante::testing::tableRows;
using mirante::testing::textOf;
using sim::PumpState;
using vexo::testing::waitFor;

constexpr int kPump = 1;

class RoadOfAFueling : public ::testing::Test {
 protected:
  void SetUp() override {
    VEXO_REQUIRE_SERVER();
    setCurrentProgram(ilha::program());
    station = db::Attachment::connect(*fresh.server());
    registerForecourt();
    concentratorPort = sim.start();
    monitor = std::make_unique<testing::ProgramRun>(MONITORIA_PROGRAM, *fresh.server());
    monitor->environment().insert("VEXO_ZELT_PORT", QString::number(concentratorPort));
    monitor->start();
    web = std::make_unique<testing::ProgramRun>(MIRANTE_PROGRAM, *fresh.server());
    web->keepErrorOutput();
    web->start({"--bind", "127.0.0.1", "--port", "0"});
    webPort =
        web->waitForErrorOutput(QRegularExpression("atendendo em http://127\\.0\\.0\\.1:(\\d+)/")).captured(1).toInt();
  }
  void TearDown() override {
    for (auto* program : {monitor.get(), web.get()}) {
      if (program) {
        EXPECT_TRUE(program->terminate());
      }
    }
    dm.disconnectDatabase();
    station.close();
  }

  // Ana's pump 1 with one nozzle of gasoline, authorised by the monitor.
  void registerForecourt() {
    db::Transaction tr(station);
    monitoria::testing::StationRows rows(tr);
    const int gasolina = rows.product(1, "Gasolina Comum", "5.790", "1000");
    rows.nozzle(rows.pump(kPump, rows.attendant("Ana"), 1, 1), 1, gasolina, rows.tank(1, gasolina, "10000"));
    tr.commit();
  }
  static sim::ForecourtSetup forecourt() {
    sim::ForecourtSetup s;
    s.fuels = {{1, "Gasolina Comum", {5790, 5690}}};
    s.pumps = {{{1, 1234567, 714820}}};
    return s;
  }

  // The customer lifts the nozzle, the monitor authorises the pump, 20.5
  // litres flow, the nozzle goes back.
  void customerFuels() {
    ASSERT_TRUE(sim.forecourt().liftNozzle(kPump, 1));
    ASSERT_TRUE(waitFor([&] { return sim.forecourt().state(kPump) == PumpState::Fueling; }, 20000));
    sim.forecourt().dispense(kPump, 20500);
    ASSERT_TRUE(sim.forecourt().hangUp(kPump));
  }

  // On the sale screen: the attendant, F7 with pump 1's fueling, the card
  // payment, and the closing answered "Sim".
  void sellTheFueling(ilha::TVendaFrm& sale) {
    QTest::keyClick(sale.DBLookupComboBox1, Qt::Key_Return);
    testing::ModalWatch picker([&](QWidget* modal) {
      if (auto* p = qobject_cast<ilha::TVendaBicoEnc_TempListFrm*>(modal)) {
        waitingListed = p->QryBicoEnc_Temp->dataset()->fetchedRowCount();
        QTest::keyClick(p->Edit2, Qt::Key_F1);
      }
    });
    QTest::keyClick(sale.Edit1, Qt::Key_F7);
    picker.stop();
    ASSERT_EQ(sale.order().rowCount(), 1) << "the fueling taken";
    QTest::keyClick(sale.Edit1, Qt::Key_Return);
    for (int i = 0; i < 3; ++i) QTest::keyClick(sale.DBComboBox1, Qt::Key_Down);  // "3 - Cartão"
    ASSERT_EQ(sale.paymentKind(), ilha::Cartao);
    prompt.answers = {ui::Answer::Yes};
    QTest::keyClick(sale.DBComboBox1, Qt::Key_Return);
    EXPECT_TRUE(sale.order().isEmpty()) << "booked: the screen is ready for the next order";
    EXPECT_EQ(sale.statusText(2), "Caixa Livre");
    EXPECT_TRUE(sale.Edit1->isEnabled()) << "at the reference step";
  }

  // The island's main window, with its sale screen used as above.
  void sellAtTheIsland() {
    CreateIniFile(ilha::program());  // the default model: the Bematech FI II
    dm.connectDatabase(*fresh.server());
    ilha::TPrincipalFrm island(dm);
    island.setEnabled(true);
    island.show();
    couponsBefore = ecf::bemafi::printer().memory().value().coo;
    bool opened = false;
    testing::ModalWatch watch([&](QWidget* modal) {
      auto* sale = qobject_cast<ilha::TVendaFrm*>(modal);
      if (!sale || opened) return;
      opened = true;
      sellTheFueling(*sale);
      sale->close();
    });
    island.vendasButton()->click();
    watch.stop();
    ASSERT_TRUE(opened) << "\"Vendas - F1\" opens the sale screen";
  }

  db::Value scalar(const QString& sql) {
    db::Transaction tr(station);
    db::Value v = tr.scalar(sql);
    tr.commit();
    return v;
  }
  int count(const QString& table) { return scalar("select count(*) from " + table).toInt(); }
  // The day of a row's DATAHORA as the web monitor's date fields take it.
  QString dayOf(const QString& table) {
    return scalar("select cast(min(DATAHORA) as date) from " + table).toDate().toString("dd/MM/yyyy");
  }
  Browser browser() const { return Browser(std::make_unique<httplib::Client>("127.0.0.1", webPort)); }

  testing::ScratchProgramDir dir;  // the island's program directory, with its printer
  testing::RecordingPrompt prompt;
  db::testing::FreshDatabase fresh;
  db::Attachment station;  // the test's own look at the database
  sim::ConcentratorSim sim{forecourt()};
  int concentratorPort = 0, webPort = 0;
  std::unique_ptr<testing::ProgramRun> monitor, web;
  data::TDM1 dm{ilha::islandDataModule()};
  int couponsBefore = 0, waitingListed = -1;
};

TEST_F(RoadOfAFueling, RecordedByTheMonitorSoldAtTheIslandShownOnceByTheWebMonitor) {
  customerFuels();
  ASSERT_TRUE(waitFor([&] { return count("BICOENC_TEMP") == 1; }, 20000)) << "recorded by Monitoria";

  sellAtTheIsland();
  EXPECT_EQ(waitingListed, 1);
  EXPECT_EQ(prompt.texts(), QStringList{"Fechar Pedido e Imprimir Cupom Fiscal?"}) << "no error on the way";
  EXPECT_EQ(count("BICOENC_TEMP"), 0) << "the sold fueling left the waiting list";
  EXPECT_EQ(count("BICOENC"), 1) << "the record of the fueling stays";
  EXPECT_EQ(count("PEDIDOS where MODELO_NF = '2D'"), 1);
  // 20,500 x 5,790 = 118,695: the pump charged 118,70, and the coupon and the
  // booking say so too.
  EXPECT_EQ(count("PEDIDOS_ITENS where COD_PRODUTOS = 1 and QUANTIDADE = 20.5 and SUBTOTAL = 118.70"), 1);
  EXPECT_EQ(ecf::bemafi::printer().memory().value().lastCoupon.value().total.text(), "118,70");
  EXPECT_EQ(ecf::bemafi::printer().memory().value().coo, couponsBefore + 1) << "one coupon";
  QFile roll(dir.text() + "/ECF/bobina.txt");
  ASSERT_TRUE(roll.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(roll.readAll()).count("001 1 Gasolina Comum"), 1) << "its item printed once";

  Browser sales = browser();
  ASSERT_EQ(sales.open(), 303);
  sales.click("principal", "IWLink2");
  const QString salesDay = dayOf("PEDIDOS_ITENS");
  const QString salesPage = sales.search("vendas", salesDay, salesDay);
  EXPECT_EQ(tableRows(salesPage, "GradePorProduto"),
            (std::vector<QStringList>{{"1", "1", "Gasolina Comum", "5,790", "20,500", "118,70"}}));
  EXPECT_EQ(textOf(salesPage, "VALOR"), "118,70");

  Browser fuelings = browser();
  ASSERT_EQ(fuelings.open(), 303);
  fuelings.click("principal", "IWLink1");
  const QString fuelingDay = dayOf("BICOENC");
  const QString fuelingsPage = fuelings.search("abastecimentos", fuelingDay, fuelingDay);
  EXPECT_EQ(textOf(fuelingsPage, "OPERACOES"), "1");
  EXPECT_EQ(textOf(fuelingsPage, "DINHEIRO"), "118,700");
}

}  // namespace
}  // namespace vexo
