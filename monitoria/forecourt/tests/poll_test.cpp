// The poll on a scripted concentrator: the order of a pass, the 3-second
// rule on a manual clock, the end of a sale and what each failure leaves
// for the next pass, numbering gaps, the commands and the timer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "db/testing/gtest_qt.h"
#include "monitoria/forecourt/monitor_profile.h"
#include "shared/testing/wait_for.h"
#include "monitoria/forecourt/tests/scripted_zelt.h"
#include "monitoria/forecourt/zelt.h"
#include "shared/program.h"
#include "shared/testing/recording_prompt.h"

namespace vexo::monitoria {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::RecordedSales;
using testing::ScriptedZelt;
using vexo::testing::waitFor;
using Strings = std::vector<std::string>;

const QDateTime kMorning(QDate(2024, 5, 10), QTime(8, 0, 0));

// The notices of a poll as a list: "shown P K text" and "cleared P K".
Strings* listNotices(TZelt& monitor, Strings& into) {
  QObject::connect(&monitor, &TZelt::OnNotice, [&into](int pump, int kind, const QString& text) {
    into.push_back("shown " + std::to_string(pump) + " " + std::to_string(kind) + " " + text.toStdString());
  });
  QObject::connect(&monitor, &TZelt::OnNoticeCleared, [&into](int pump, int kind) {
    into.push_back("cleared " + std::to_string(pump) + " " + std::to_string(kind));
  });
  return &into;
}

// A monitor of its own for a case of a table, with its notices listed.
struct CaseMonitor {
  CaseMonitor() { listNotices(monitor, notices); }
  ScriptedZelt zelt;
  RecordedSales recorder;
  vexo::testing::RecordingPrompt boxes;
  TZelt monitor{zelt, recorder};
  Strings notices;
};

const std::string kLost = "Erro de comunicação entre a dll e o servidor.";

class Poll : public ::testing::Test {
 protected:
  Poll() {
    setCurrentProgram(monitoria::program());
    listNotices(monitor, notices);
  }
  Strings takeNotices() { return std::exchange(notices, {}); }

  // A pump whose nozzles 1, 2, ... sell the given fuels; its events join
  // the concentrator's list of calls, so one list shows the whole order.
  TBomba* addPump(int number, bool autoAuthorise, std::vector<int> products = {}) {
    TBomba* pump = monitor.AddBomba({number, int(products.size()), 7, "Zé", autoAuthorise});
    for (std::size_t i = 0; i < products.size(); ++i) {
      int nozzle = int(i) + 1;
      TBico* bico = monitor.AddBico(
          {number, nozzle, products[i], 100 + products[i], 40 + nozzle, "Fuel " + QString::number(products[i]), "LT"});
      QObject::connect(bico, &TBico::OnLerTotais, [this](TBico* b, qint64 volume, qint64 money, int price) {
        note("totals " + std::to_string(b->number()) + " " + std::to_string(volume) + " " + std::to_string(money) +
             " " + std::to_string(price));
      });
    }
    QObject::connect(pump, &TBomba::OnStatus, [this](TBomba* p, char state, const QString& text) {
      note("status " + std::to_string(p->number()) + " " + state + " " + text.toStdString());
    });
    QObject::connect(pump, &TBomba::OnLerVenda,
                     [this](TBomba* p, int product, int level, int ml, int cents, int price, const QString& name) {
                       note("sale " + std::to_string(p->number()) + " " + std::to_string(product) + " " +
                            std::to_string(level) + " " + std::to_string(ml) + " " + std::to_string(cents) + " " +
                            std::to_string(price) + " " + name.toStdString());
                     });
    QObject::connect(pump, &TBomba::OnLerRTM, [this](TBomba* p, int cents) {
      note("rtm " + std::to_string(p->number()) + " " + std::to_string(cents));
    });
    return pump;
  }
  void note(const std::string& event) { zelt.calls.push_back(event); }
  Strings pass() {
    monitor.TimerTick();
    return zelt.takeCalls();
  }
  void later(int ms) { clock.moment = clock.moment.addMSecs(ms); }

  ScriptedZelt zelt;
  RecordedSales recorder;
  vexo::testing::RecordingPrompt prompt;
  vexo::testing::ManualClock clock{kMorning};
  TZelt monitor{zelt, recorder};
  Strings notices;
};

TEST_F(Poll, PassOrderAndAuthorisationAtMostEveryThreeSeconds) {
  addPump(1, true);
  addPump(2, true);
  ASSERT_TRUE(monitor.selectPump(2));
  zelt.states = "12";
  zelt.runningAmount = 1234;

  EXPECT_THAT(pass(), ElementsAre("LerEstado 0", "AutorizarBomba 1", "status 1 1 Não Autorizada", "LerRTM 2",
                                  "rtm 2 1234", "status 2 2 Abastecendo"));
  EXPECT_EQ(monitor.pump(1)->lastAuthorisation(), kMorning);

  later(2000);
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0", "LerRTM 2", "rtm 2 1234")) << "the running amount on every pass";
  later(1000);
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0", "LerRTM 2", "rtm 2 1234")) << "3 s exactly is not later than 3 s";
  later(1);
  zelt.results["AutorizarBomba"] = {2};
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0", "AutorizarBomba 1", "LerRTM 2", "rtm 2 1234"));
  EXPECT_THAT(prompt.boxes, IsEmpty()) << "the poll's own authorisation holds no pass";
  EXPECT_THAT(takeNotices(), ElementsAre("shown 0 11 " + kLost));
  EXPECT_EQ(monitor.pump(1)->lastAuthorisation(), clock.moment) << "a failed authorisation counts as one";

  later(-60 * 60 * 1000);  // the clock set back an hour
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0", "AutorizarBomba 1", "LerRTM 2", "rtm 2 1234"));

  // The watch follows the selection; pump 2 is no longer read.
  ASSERT_TRUE(monitor.selectPump(1));
  EXPECT_FALSE(monitor.selectPump(9));
  EXPECT_EQ(monitor.selectedPump(), 1);
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0"));
  // Bico Fora is authorised too; a pump without automatic authorisation never.
  monitor.pump(1)->setAutoAuthorise(false);
  monitor.pump(2)->setAutoAuthorise(true);
  zelt.states = "55";
  later(10000);
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0", "status 1 5 Bico Fora", "AutorizarBomba 2", "status 2 5 Bico Fora"));
}

// Two nozzles of one fuel: the concentrator's sale and totals are the
// product's, so one fueling is recorded, never one per nozzle.
TEST_F(Poll, SaleIsRecordedOnceOnTheLastNozzleOfItsProductThenConfirmed) {
  addPump(1, false, {3, 5, 3});
  zelt.states = "3";
  zelt.sales[1] = {3, 2, 20500, 5041, 2459};
  zelt.totals[{1, 3}] = {"3000000123", "2500000000", 2459};  // beyond 32 bits

  EXPECT_THAT(pass(),
              ElementsAre("LerEstado 0", "LerVenda 1", "LerTotais 1 3 1", "totals 1 3000000123 2500000000 2459",
                          "LerTotais 1 3 1", "totals 3 3000000123 2500000000 2459", "sale 1 3 2 20500 5041 2459 Fuel 3",
                          "ConfirmarLeituraVenda 1", "status 1 3 Fim de Venda"));
  ASSERT_EQ(recorder.sales.size(), 1u);
  const auto& sale = recorder.sales[0];
  ASSERT_EQ(sale.size(), 1u);
  const Fueling& f = sale[0];
  EXPECT_EQ(f.nozzle, 3);
  EXPECT_EQ(f.pump, 1);
  EXPECT_EQ(f.attendant, 7);
  EXPECT_EQ(f.product, 3);
  EXPECT_EQ(f.productCode, 103);
  EXPECT_EQ(f.tank, 43);
  EXPECT_EQ(f.priceLevel, 1) << "totals are read at level 1";
  EXPECT_EQ(f.volumeTotal, 3000000123LL);
  EXPECT_EQ(f.moneyTotal, 2500000000LL);
  EXPECT_EQ(f.millilitres, 20500);
  EXPECT_EQ(f.cents, 5041);
  EXPECT_EQ(f.price, 2459);
  TBomba* pump = monitor.pump(1);
  EXPECT_EQ(pump->currentNozzle(), 3);
  EXPECT_EQ(pump->priceLevel(), 2);
  EXPECT_EQ(pump->saleTime(), kMorning);
  EXPECT_EQ(pump->nozzle(3)->saleVolume(), 20500);
  EXPECT_EQ(pump->nozzle(2)->saleVolume(), 0) << "the other fuel's nozzle keeps its values";

  EXPECT_THAT(pass(), ElementsAre("LerEstado 0")) << "a sale is read once";
  EXPECT_THAT(prompt.boxes, IsEmpty());
}

// A fuel none of the pump's nozzles sells has nothing to be recorded under:
// the sale stays at the concentrator, unconfirmed, read once, and the
// pump's notice stands while it waits; once the pump moves on (the sale
// confirmed elsewhere) the notice goes. So too product 0, the sales of a
// concentrator nozzle mapped to no product, which would otherwise stand at
// "Fim de Venda" untold.
TEST_F(Poll, SaleOfAFuelNoNozzleSellsStaysUnconfirmedWithANotice) {
  addPump(1, false, {1});
  for (int product : {4, 0}) {
    SCOPED_TRACE(product);
    const std::string p = std::to_string(product);
    zelt.states = "3";
    zelt.sales[1] = {product, 1, 1000, 579, 5790};
    EXPECT_THAT(pass(), ElementsAre("LerEstado 0", "LerVenda 1", "sale 1 " + p + " 1 1000 579 5790 ",
                                    "status 1 3 Fim de Venda"));
    EXPECT_THAT(recorder.sales, IsEmpty());
    const std::string notice = "shown 1 104 Bomba 01: a venda terminada é do produto " + p +
                               " do concentrador, que nenhum bico desta bomba vende.\n"
                               "Ela fica guardada no concentrador, sem ser gravada: associe o produto a um bico no "
                               "cadastro da pista e abra a Monitoria de novo.";
    EXPECT_THAT(takeNotices(), ElementsAre(notice));
    for (int i = 0; i < 3; ++i) EXPECT_THAT(pass(), ElementsAre("LerEstado 0")) << "neither read again nor confirmed";
    EXPECT_THAT(takeNotices(), IsEmpty()) << "the notice stands";
    zelt.states = "1";
    EXPECT_THAT(pass(), ElementsAre("LerEstado 0", "status 1 1 Não Autorizada"));
    EXPECT_THAT(takeNotices(), ElementsAre("cleared 1 104"));
    EXPECT_EQ(monitor.pump(1)->unmappedProduct(), 0);
  }
}

// The window shows the pump's sale under its fuel's name: a sale of a fuel
// no nozzle sells has none, not the name of the sale before it.
TEST_F(Poll, AnUnmappedSaleAfterAMappedOneHasNoFuelName) {
  addPump(1, false, {1});
  zelt.states = "3";
  zelt.sales[1] = {1, 1, 2000, 1158, 5790};
  zelt.totals[{1, 1}] = {"0000001000", "0000000246", 5790};
  pass();
  ASSERT_EQ(recorder.sales.size(), 1u);
  EXPECT_EQ(monitor.pump(1)->saleProductName(), "Fuel 1");
  zelt.states = "1";
  pass();
  zelt.states = "3";
  zelt.sales[1] = {4, 1, 1000, 579, 5790};
  EXPECT_THAT(pass(), ::testing::Contains("sale 1 4 1 1000 579 5790 "));
  EXPECT_EQ(monitor.pump(1)->saleProductName(), "");
  EXPECT_EQ(recorder.sales.size(), 1u) << "nothing recorded under the fuel before";
}

// Every failure before the sale is handed over leaves the sale and the
// pump's state for the next pass, which reads the sale again; the pumps
// after it are polled all the same. A concentrator's failure shows its box;
// a sale the recorder cannot take is told in the pump's notice, which holds
// nothing.
TEST_F(Poll, FailedEndOfSaleIsReadAgainOnTheNextPass) {
  // The notice: "pump kind text"; it goes once the pump answers again.
  struct Case {
    const char* name;
    std::function<void(ScriptedZelt&, RecordedSales&)> fail;
    std::string notice;
  } cases[] = {
      {"sale read without a connection", [](ScriptedZelt& z, RecordedSales&) { z.results["LerVenda"] = {2}; },
       "0 11 " + kLost},
      {"second nozzle's totals refused",
       [](ScriptedZelt& z, RecordedSales&) {
         z.results["LerTotais"] = {0, 1};
       },
       "1 18 Bomba 01: ZeltLerTotais - Erro nos parâmetros ou o comando não pode ser executado no estado atual da "
       "bomba"},
      {"totals text",
       [](ScriptedZelt& z, RecordedSales&) {
         z.totals[{1, 3}].volume = "12345X7890";
       },
       "1 100 Bomba 01: a venda não pôde ser lida do concentrador.\nEla será lida de novo em instantes."},
      {"recording", [](ScriptedZelt&, RecordedSales& r) { r.failures = 1; },
       "1 100 Bomba 01: a venda não pôde ser lida do concentrador.\nEla será lida de novo em instantes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseMonitor one;
    auto& [z, r, boxes, m, notices] = one;
    m.AddBomba({1, 2, 7, "Zé", false});
    m.AddBico({1, 1, 3, 103, 1, "Gasolina", "LT"});
    m.AddBico({1, 2, 3, 103, 2, "Gasolina", "LT"});
    m.AddBomba({2, 1, 7, "Zé", true});
    z.states = "31";
    z.sales[1] = {3, 1, 20500, 5041, 2459};
    z.totals[{1, 3}] = {"0123456789", "0025000000", 2459};
    c.fail(z, r);

    m.TimerTick();
    EXPECT_THAT(boxes.boxes, IsEmpty()) << "no box holds the pass";
    EXPECT_THAT(notices, ElementsAre("shown " + c.notice));
    EXPECT_TRUE(r.sales.empty());
    EXPECT_EQ(m.pump(1)->state(), '7') << "the state is not stored";
    EXPECT_EQ(m.pump(2)->state(), '1') << "the next pump is polled all the same";
    auto calls = z.takeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ConfirmarLeituraVenda 1"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "AutorizarBomba 2"), 1);

    z.totals[{1, 3}].volume = "0123456789";
    m.TimerTick();
    EXPECT_THAT(boxes.boxes, IsEmpty());
    EXPECT_THAT(notices, ElementsAre("shown " + c.notice, "cleared " + c.notice.substr(0, c.notice.find(' ', 2))))
        << "answered again";
    ASSERT_EQ(r.sales.size(), 1u);
    EXPECT_TRUE(r.mayBeRecorded.back()) << "told again, as one that may be recorded";
    calls = z.takeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "LerVenda 1"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ConfirmarLeituraVenda 1"), 1);
    EXPECT_EQ(m.pump(1)->state(), '3');
    EXPECT_EQ(m.pump(2)->state(), '1');
  }
}

// A recorded sale whose confirmation fails is confirmed again on the next
// pass: neither read nor recorded again.
TEST_F(Poll, AFailedConfirmationIsTriedAgainAlone) {
  addPump(1, false, {3});
  zelt.sales[1] = {3, 1, 20500, 5041, 2459};
  zelt.totals[{1, 3}] = {"0123456789", "0025000000", 2459};
  zelt.states = "3";
  zelt.results["ConfirmarLeituraVenda"] = {10035};
  Strings calls = pass();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ConfirmarLeituraVenda 1"), 1);
  EXPECT_THAT(prompt.boxes, IsEmpty());
  EXPECT_THAT(takeNotices(), ElementsAre("shown 1 16 Bomba 01: Erro de comunicação ver winsock2.h ou winerror.h: "
                                         "Código de erro retornado pelo Windows: 10035"));
  EXPECT_EQ(monitor.pump(1)->stateText(), "Fim de Venda");
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0", "ConfirmarLeituraVenda 1"));
  EXPECT_THAT(takeNotices(), ElementsAre("cleared 1 16"));
  EXPECT_EQ(recorder.sales.size(), 1u);
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0")) << "done with";
}

// Pump 1's recording fails (a bad row of its tank): pumps 2 and 3 are
// still read, recorded and confirmed, and each failing pump gets its
// notice; no box holds the pass.
TEST_F(Poll, AFailingPumpDoesNotStopTheNextPumpsRecording) {
  for (int number : {1, 2, 3}) {
    addPump(number, false, {3});
    zelt.sales[number] = {3, 1, 1000 * number, 246 * number, 2459};
    zelt.totals[{number, 3}] = {"0000001000", "0000000246", 2459};
  }
  std::vector<int> noticed;
  QObject::connect(&monitor, &TZelt::OnNotice, [&](int pump, int kind, const QString& text) {
    EXPECT_EQ(kind, kSaleFailure);
    noticed.push_back(pump);
    EXPECT_TRUE(text.startsWith(QString("Bomba %1: ").arg(pump, 2, 10, QChar('0')))) << text;
  });
  recorder.fails = [](const Fueling& f) { return f.pump != 2; };  // every nozzle's tank is 41
  zelt.states = "333";
  Strings calls = pass();
  for (const char* call : {"ConfirmarLeituraVenda 2", "status 2 3 Fim de Venda", "LerVenda 3"})
    EXPECT_EQ(std::count(calls.begin(), calls.end(), call), 1) << call;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ConfirmarLeituraVenda 1"), 0);
  ASSERT_EQ(recorder.sales.size(), 1u);
  EXPECT_EQ(recorder.sales[0][0].pump, 2);
  EXPECT_THAT(prompt.boxes, IsEmpty());
  EXPECT_EQ(noticed, (std::vector<int>{1, 3}));
  EXPECT_EQ(monitor.pump(1)->state(), '7');
  EXPECT_EQ(monitor.pump(3)->state(), '7');

  recorder.fails = {};
  calls = pass();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "LerVenda 2"), 0) << "pump 2 is done with";
  ASSERT_EQ(recorder.sales.size(), 3u);
  EXPECT_EQ(recorder.sales[1][0].pump, 1);
  EXPECT_EQ(recorder.sales[2][0].pump, 3);
  EXPECT_EQ(noticed.size(), 2u);
}

// A sale may be recorded already when the pump was at "Fim de Venda" before
// the first reading, or when its recording was tried before; a sale that
// follows another state is new.
TEST_F(Poll, ASaleIsToldWhetherItMayBeRecordedAlready) {
  addPump(1, false, {3});
  zelt.sales[1] = {3, 1, 0, 0, 2459};  // a 0 mL sale
  zelt.totals[{1, 3}] = {"0000001000", "0000000246", 2459};
  auto nextSale = [&] {
    zelt.states = "1";
    pass();
    zelt.states = "3";
  };
  zelt.states = "3";
  pass();  // waiting since before the monitor started
  nextSale();
  pass();  // a new sale
  nextSale();
  recorder.failures = 1;
  pass();  // a new sale the recorder cannot take
  pass();  // read again
  EXPECT_EQ(recorder.mayBeRecorded, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(monitor.pump(1)->state(), '3');
}

// A recorder that records later (the program's own, on its thread): the
// pump shows "Fim de Venda" at once and is confirmed once its sale is
// recorded, without being read again; the recorder's notices reach the
// window through the pass; a pump off line meanwhile keeps its sale.
TEST_F(Poll, ASaleRecordedLaterIsConfirmedThenAndReadOnce) {
  struct Later final : FuelingRecorder {
    bool done = false;
    int sales = 0;
    std::vector<Notice> notices;
    bool record(const std::vector<Fueling>&, bool) override {
      ++sales;
      return false;
    }
    bool recorded(int) override { return done; }
    std::vector<Notice> takeNotices() override { return std::exchange(notices, {}); }
  } later;
  TZelt m(zelt, later);
  m.AddBomba({1, 1, 7, "Zé", false});
  m.AddBico({1, 1, 3, 103, 1, "Gasolina", "LT"});
  QStringList shown;
  QObject::connect(&m, &TZelt::OnNotice, [&](int pump, int kind, const QString& text) {
    shown << QString("%1 %2 ").arg(pump).arg(kind) + text;
  });
  zelt.sales[1] = {3, 1, 1000, 246, 2459};
  zelt.totals[{1, 3}] = {"0000001000", "0000000246", 2459};
  zelt.states = "3";
  m.TimerTick();
  EXPECT_EQ(m.pump(1)->stateText(), "Fim de Venda");
  later.notices.push_back({0, "Conexão com a Base de Dados perdida."});
  zelt.states = "0";  // off line for a moment
  m.TimerTick();
  zelt.states = "3";
  m.TimerTick();
  EXPECT_EQ(shown, QStringList{"0 102 Conexão com a Base de Dados perdida."});
  Strings calls = zelt.takeCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "LerVenda 1"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ConfirmarLeituraVenda 1"), 0) << "not before it is recorded";

  later.done = true;
  m.TimerTick();
  EXPECT_THAT(zelt.takeCalls(), ElementsAre("LerEstado 0", "ConfirmarLeituraVenda 1"));
  EXPECT_EQ(later.sales, 1);
  EXPECT_THAT(prompt.boxes, IsEmpty());
}

// A pump whose sale waits to be recorded (the database away) and that
// moves on without the monitor's confirmation (confirmed at the
// concentrator itself) and sells again: the new sale is never confirmed
// unread; once the first is recorded, the second is read, recorded and
// confirmed.
TEST_F(Poll, ASaleConfirmedElsewhereWhileItWaitsLeavesTheNextSaleToBeRead) {
  struct Later final : FuelingRecorder {
    bool done = false;
    std::vector<std::int64_t> sales;  // millilitres of each sale taken
    bool record(const std::vector<Fueling>& sale, bool) override {
      sales.push_back(sale.front().millilitres);
      return false;
    }
    bool recorded(int) override { return done; }
  } later;
  TZelt m(zelt, later);
  m.AddBomba({1, 1, 7, "Zé", false});
  m.AddBico({1, 1, 3, 103, 1, "Gasolina", "LT"});
  zelt.sales[1] = {3, 1, 1000, 246, 2459};
  zelt.totals[{1, 3}] = {"0000001000", "0000000246", 2459};
  zelt.states = "1";
  m.TimerTick();
  zelt.states = "3";
  m.TimerTick();                                // the first sale, handed over
  for (const char* states : {"1", "2", "3"}) {  // confirmed elsewhere; a second customer
    zelt.states = states;
    m.TimerTick();
  }
  zelt.sales[1] = {3, 1, 20500, 5041, 2459};
  zelt.totals[{1, 3}] = {"0000021500", "0000005287", 2459};
  later.done = true;  // the first sale is recorded
  m.TimerTick();
  m.TimerTick();
  Strings calls = zelt.takeCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "LerVenda 1"), 2);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ConfirmarLeituraVenda 1"), 1);
  auto secondRead = std::find(std::find(calls.begin(), calls.end(), "LerVenda 1") + 1, calls.end(), "LerVenda 1");
  EXPECT_NE(std::find(secondRead, calls.end(), "ConfirmarLeituraVenda 1"), calls.end())
      << "only the sale read is confirmed";
  EXPECT_EQ(later.sales, (std::vector<std::int64_t>{1000, 20500}));
  EXPECT_THAT(prompt.boxes, IsEmpty());
}

TEST_F(Poll, GapsInTheNumberingAndShortStateTexts) {
  TBomba* one = addPump(1, false, {1});
  TBomba* three = addPump(3, false, {});
  monitor.AddBico({3, 4, 2, 102, std::nullopt, "Etanol", "LT"});  // nozzle 4 only
  addPump(5, false);
  EXPECT_EQ(monitor.AddBico({4, 1, 1, 101, 1, "x", "LT"}), nullptr) << "no pump 4";
  zelt.states = "16";
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0", "status 1 1 Não Autorizada")) << "pumps 3 and 5 lie beyond the text";
  EXPECT_EQ(three->state(), '7');
  EXPECT_EQ(three->stateText(), "Desconhecido");

  zelt.states = "1x9+4";
  zelt.sales[3] = {2, 1, 5000, 1995, 3990};
  zelt.totals[{3, 2}] = {"0000005000", "0000001995", 3990};
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0", "status 3 9 Autorizada", "status 5 4 Desconhecido"));
  zelt.states = "163";
  pass();
  ASSERT_EQ(recorder.sales.size(), 1u) << "the sale of nozzle 4 of pump 3";
  EXPECT_EQ(recorder.sales[0][0].nozzle, 4);
  EXPECT_EQ(recorder.sales[0][0].tank, std::nullopt);
  EXPECT_EQ(one->state(), '1');

  TZelt empty(zelt, recorder);
  zelt.takeCalls();
  empty.TimerTick();
  EXPECT_THAT(zelt.takeCalls(), ElementsAre("LerEstado 0")) << "a station without pumps polls harmlessly";
  EXPECT_FALSE(empty.selectPump(1));
}

// The concentrator out of reach: one notice for all pumps while it lasts,
// whatever each pass meets; no pump is touched.
TEST_F(Poll, StateReadFailureIsOneNoticeWhileItLastsAndTouchesNoPump) {
  addPump(1, true);
  addPump(2, true);
  zelt.results["LerEstado"] = {2, 2, 10061, 10061};
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0"));
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0"));
  EXPECT_THAT(takeNotices(), ElementsAre("shown 0 11 " + kLost));
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0"));
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0"));
  EXPECT_THAT(takeNotices(), ElementsAre("shown 0 11 Erro de comunicação ver winsock2.h ou winerror.h: Código de "
                                         "erro retornado pelo Windows: 10061"))
      << "the same notice, with the text of the failure now";
  EXPECT_EQ(monitor.pump(1)->state(), '7');
  EXPECT_THAT(prompt.boxes, IsEmpty());
  zelt.states = "11";
  pass();
  EXPECT_THAT(takeNotices(), ElementsAre("cleared 0 11")) << "it answers again";
}

// Each step of the poll the concentrator refuses: one notice for the pump
// and the step however often it repeats, beside the other pumps' own, and
// gone once the pump answers the step again; never a box.
TEST_F(Poll, EachRefusedStepIsOneNoticePerPumpAndStep) {
  struct Case {
    const char* step;
    const char* operation;
    int code;
    std::string states;
  } cases[] = {
      {"sale", "LerVenda", kLerVenda, "33"},
      {"totals", "LerTotais", kLerTotais, "33"},
      {"confirmation", "ConfirmarLeituraVenda", kConfirmarLeituraVenda, "33"},
      {"running amount", "LerRTM", kLerRtm, "22"},
      {"authorisation", "AutorizarBomba", kAutorizarBomba, "11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    CaseMonitor one;
    auto& [z, r, boxes, m, notices] = one;
    for (int number : {1, 2}) {
      m.AddBomba({number, 1, 7, "Zé", true});
      m.AddBico({number, 1, 3, 103, 1, "Gasolina", "LT"});
      z.sales[number] = {3, 1, 1000, 246, 2459};
      z.totals[{number, 3}] = {"0000001000", "0000000246", 2459};
    }
    m.selectPump(1);
    z.states = c.states;
    z.results[c.operation] = {1, 1, 1, 1, 1, 1};  // refused on every pass
    const std::string text = "Bomba 01: " + ErroParametroToStr(c.code).toStdString();
    for (int n = 0; n < 3; ++n) {
      m.TimerTick();
      later(4000);
    }
    EXPECT_THAT(boxes.boxes, IsEmpty());
    const std::string kind = std::to_string(c.code);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front(), "shown 1 " + kind + " " + text);
    EXPECT_EQ(std::count(notices.begin(), notices.end(), "shown 1 " + kind + " " + text), 1) << "one for pump 1";
    z.results[c.operation].clear();
    notices.clear();
    for (int n = 0; n < 3; ++n) {
      m.TimerTick();
      later(4000);
    }
    EXPECT_EQ(std::count(notices.begin(), notices.end(), "cleared 1 " + kind), 1) << "pump 1 answers again";
  }
}

TEST_F(Poll, CommandsOfPumpsAndOfTheWholeForecourt) {
  TBomba* one = addPump(1, true, {1});
  addPump(2, true);
  EXPECT_EQ(one->priceLevel(), -1);
  EXPECT_TRUE(one->PresetDinheiro(2550));
  EXPECT_TRUE(one->PresetLitros(1000));
  EXPECT_THAT(zelt.takeCalls(), ElementsAre("PresetDinheiro 1 1 2550", "PresetLitros 1 1 1 1000"))
      << "before the first sale of the run, price level 1";
  zelt.states = "3";
  zelt.sales[1] = {9, 2, 100, 58, 5790};
  pass();

  EXPECT_TRUE(one->PresetDinheiro(2550));
  EXPECT_TRUE(monitor.ProgramarPreco(1, 1, 2459));
  EXPECT_TRUE(one->nozzle(1)->MapearProduto());
  monitor.AutorizarTodasBombas();
  monitor.FecharTodasBombas();
  monitor.AbrirTodasBombas();
  EXPECT_TRUE(one->ContinuarAbastecimento());
  EXPECT_TRUE(one->DesautorizarBomba());
  EXPECT_FALSE(one->autoAuthorise()) << "deauthorising switches automatic authorisation off";
  EXPECT_TRUE(monitor.DesautorizarTodasBombas());
  EXPECT_THAT(zelt.takeCalls(),
              ElementsAre("PresetDinheiro 1 2 2550", "ProgramarPreco 1 1 2459", "MapearProduto 1 1 1",
                          "AutorizarBomba 1", "AutorizarBomba 2", "FecharBomba 1", "FecharBomba 2", "AbrirBomba 1",
                          "AbrirBomba 2", "ContinuarAbastecimento 1", "DesautorizarBomba 1", "DesautorizarBomba 0"));
  EXPECT_FALSE(monitor.pump(2)->autoAuthorise());
  zelt.states = "11";
  later(10000);
  EXPECT_THAT(pass(), ElementsAre("LerEstado 0", "status 1 1 Não Autorizada", "status 2 1 Não Autorizada"))
      << "after E00 no pump is authorised by itself";

  zelt.results["PresetLitros"] = {1};
  EXPECT_FALSE(one->PresetLitros(100000));
  EXPECT_EQ(prompt.texts().last(),
            "ZeltPresetLitros - Erro nos parâmetros ou a bomba não está em estado DESAUTORAZADA OU BICOFORA.");
}

// A box runs an event loop of its own, as a modal box does, and notes how
// many passes ran while it was open.
class ModalPrompt final : public ui::Prompt {
 public:
  ModalPrompt() { ui::setPrompt(this); }
  ~ModalPrompt() override { ui::setPrompt(nullptr); }

  std::function<std::size_t()> passesSoFar;
  int boxes = 0;
  std::size_t passesWhileOpen = 0;

  void message(const QString&, const QString&, ui::Icon) override {
    ++boxes;
    std::size_t before = passesSoFar();
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    passesWhileOpen += passesSoFar() - before;
  }
  ui::Answer ask(const QString&, const QString&, ui::Buttons, ui::Answer answer, ui::Icon) override { return answer; }
  std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return {}; }
  void setBusy(bool) override {}
};

// The poll's failures open no box; the box of a command the user gave stays
// open while the passes go on beneath it.
TEST(PollTimer, PassesGoOnAfterFailuresAndWhileACommandsBoxIsOpen) {
  setCurrentProgram(monitoria::program());
  ScriptedZelt zelt;
  RecordedSales recorder;
  ModalPrompt prompt;
  prompt.passesSoFar = [&] { return std::size_t(std::count(zelt.calls.begin(), zelt.calls.end(), "LerEstado 0")); };
  TZelt monitor(zelt, recorder);
  monitor.AddBomba({1, 1, 0, "", false});
  monitor.AddBico({1, 1, 3, 103, 1, "Gasolina", "LT"});
  zelt.states = "3";
  zelt.sales[1] = {3, 1, 1000, 246, 2459};
  zelt.totals[{1, 3}] = {"0000001000", "0000000246", 2459};
  zelt.results["LerEstado"] = {2, 2, 2};  // the first three passes fail
  int activations = 0;
  QObject::connect(&monitor, &TZelt::OnActive, [&](TZelt*) { ++activations; });

  monitor.Start();
  EXPECT_TRUE(monitor.Active());
  EXPECT_EQ(activations, 1);
  ASSERT_TRUE(waitFor([&] { return monitor.pump(1)->state() == '3'; }));
  EXPECT_EQ(prompt.boxes, 0) << "the poll's failures are notices";
  EXPECT_EQ(recorder.sales.size(), 1u);

  zelt.results["FecharBomba"] = {1};
  EXPECT_FALSE(monitor.pump(1)->FecharBomba());  // the user's command, refused: its box is open for 1 s
  EXPECT_EQ(prompt.boxes, 1);
  EXPECT_GE(prompt.passesWhileOpen, 3u) << "passes every 100 ms beneath the box";
  monitor.SetActive(false);
  EXPECT_FALSE(monitor.polling()) << "a stopped poll has no pass to come";
  monitor.Start();
  EXPECT_TRUE(monitor.polling());
}

}  // namespace
}  // namespace vexo::monitoria
