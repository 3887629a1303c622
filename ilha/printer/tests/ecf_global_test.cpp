/*
 * Tests that a printer dispatcher picks the driver for the configured model and passes each ECF_
 * operation on to it. Per-library benches record the library calls, the boxes shown and the bytes
 * sent. Each test builds settings through model(), then builds a dispatcher over one bench's
 * library (or a PrinterLibraries with one slot filled). It runs everyOperation and compares the
 * returned values and recorded calls. RecordingDriver is registered through setDriver to show
 * which operations reach a registered driver, and the last test reads the settings from the ECF
 * section of a scratch config file.
 */
#include "ilha/printer/ecf_global.h"

#include <gtest/gtest.h>

#include "ilha/printer/tests/fi1_bench.h"
#include "ilha/printer/tests/fi2_bench.h"
#include "ilha/printer/tests/sweda_bench.h"
#include "ilha/printer/tests/gp2000_bench.h"
#include "shared/config/maker.h"

using namespace vexo;
using namespace vexo::ilha;
using vexo::ilha::testing::Fi1Bench;
using vexo::ilha::testing::Fi2Bench;
using vexo::ilha::testing::sent;
using vexo::ilha::testing::sentOnCom1;
using vexo::ilha::testing::SwedaBench;

namespace {

// Only the model and the two drawer flags are set; every other field keeps PrinterSettings'
// defaults. With drawer left false, ECF_Abre_Gaveta refuses with a box and sends nothing.
PrinterSettings model(int number, bool drawer = false, bool wait = false) {
  PrinterSettings s;
  s.model = number;
  s.drawerInstalled = drawer;
  s.waitForDrawerClosed = wait;
  return s;
}

// Every dispatcher operation, once.
void everyOperation(PrinterDispatcher& d, QStringList* results = nullptr) {
  // The order of the calls here fixes the order of the library calls the tests expect. Only the
  // six bool answers are collected, each as "1" or "0"; X, Z and the drawer are called without
  // their answers being kept.
  QStringList r;
  r << QString::number(d.ECF_Inicializa()) << QString::number(d.ECF_Abre_Porta());
  d.ECF_Leitura_X();
  d.ECF_Reducao_Z();
  r << QString::number(d.ECF_Cancela_Cupom()) << QString::number(d.ECF_Status())
    << QString::number(d.ECF_Status_Transacao()) << QString::number(d.ECF_Horario_Verao());
  d.ECF_Abre_Gaveta();
  // A null pointer lets a test run the operations without the answers, as the registered-driver
  // test does.
  if (results) *results = r;
}

// Appends each call's name and answers true. openDrawer puts its wait flag into the name, so a
// test sees which drawer setting reached the driver.
class RecordingDriver final : public PrinterDriver {
 public:
  QStringList calls;
  bool initialize() override { return record("initialize"); }
  bool openPort() override { return record("openPort"); }
  bool readingX() override { return record("readingX"); }
  bool reductionZ() override { return record("reductionZ"); }
  bool cancelLastCoupon() override { return record("cancelLastCoupon"); }
  bool status() override { return record("status"); }
  bool transactionStatus() override { return record("transactionStatus"); }
  bool daylightSaving() override { return record("daylightSaving"); }
  bool openDrawer(bool wait) override { return record(wait ? "openDrawer(wait)" : "openDrawer"); }

 private:
  bool record(const QString& call) {
    calls << call;
    return true;
  }
};

TEST(PrinterDispatcher, RoutesModelOneToTheFi2Driver) {
  Fi2Bench bench;
  PrinterDispatcher dispatcher(model(kBematechFi2, true), bench.library);
  bench.prompt.answers = {ui::Answer::No};  // the reduction Z is asked first
  QStringList results;
  everyOperation(dispatcher, &results);
  // Inicializa true; no port, no transaction status; the cancellation finds
  // nothing to cancel; the status is shown; daylight saving needs a reduction.
  EXPECT_EQ(results, (QStringList{"1", "0", "0", "1", "0", "0"}));
  // No library call appears for the reduction Z, whose question was answered No; the trailing
  // comments group the calls by operation.
  EXPECT_EQ(bench.calls, (QStringList{"LeituraX", "RetornoImpressora", "RetornoImpressora",                    // X
                                      "VerificaImpressoraLigada", "VerificaEstadoImpressora", "CancelaCupom",  // cancel
                                      "RetornoImpressora", "RetornoImpressora",                                //
                                      "VerificaImpressoraLigada", "VerificaEstadoImpressora",                  // status
                                      "ProgramaHorarioVerao", "RetornoImpressora", "RetornoImpressora",        // summer
                                      "VerificaEstadoGaveta", "AcionaGaveta"}));                               // drawer
  // Only titles are compared: the question about the reduction Z, then the boxes the other
  // operations show.
  QStringList titles;
  for (const auto& b : bench.prompt.boxes) titles << b.title;
  EXPECT_EQ(titles,
            (QStringList{"Atenção", "Resposta da Impressora", "Estado da Impressora", "Resposta da Impressora"}));
  // Both calls return the same object, so the dispatcher keeps one driver instead of making one
  // per call.
  EXPECT_EQ(&dispatcher.bematechFi2(), &dispatcher.bematechFi2());
}

TEST(PrinterDispatcher, RoutesModelZeroToTheFiDriver) {
  Fi1Bench bench;
  PrinterLibraries libraries;
  libraries.fi1 = &bench.library;
  // Only the fi1 slot is filled. Although the wait setting is on, the drawer command sent is the
  // one without waiting.
  PrinterDispatcher dispatcher(model(kBematechFi1, true, true), libraries);
  // Drops what was recorded while the dispatcher was built, so only the operations' own commands
  // are compared.
  bench.observeFromHere();
  QStringList results;
  everyOperation(dispatcher, &results);
  // No port, status, transaction status nor daylight saving; nothing to cancel.
  EXPECT_EQ(results, (QStringList{"1", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(bench.calls, sentOnCom1("<ESC>|06|<ESC>") + sentOnCom1("<ESC>|14|<ESC>") +
                             sentOnCom1("<ESC>|22|@|<ESC>"));  // the drawer without waiting
  EXPECT_EQ(&dispatcher.bematechFi1(), &dispatcher.bematechFi1());
}

TEST(PrinterDispatcher, ModelsTwoAndThreeDriveThePrinterAlike) {
  std::vector<QStringList> calls;
  // Both models use the same bench type, and each model's calls are kept so the two runs can be
  // compared after the loop.
  for (int number : {kZanthusQz1000, kSwedaIfs7000}) {
    SwedaBench bench;
    PrinterLibraries libraries;
    libraries.sweda = &bench.library;
    PrinterDispatcher dispatcher(model(number, true, true), libraries);
    bench.observeFromHere();
    QStringList results;
    everyOperation(dispatcher, &results);
    // Nothing to cancel; the daylight saving question answered No.
    EXPECT_EQ(results, (QStringList{"1", "1", "0", "1", "1", "0"}));
    calls.push_back(bench.calls);
  }
  // The two models send the same sequence, so they share one behaviour.
  EXPECT_EQ(calls[0], calls[1]);
  EXPECT_EQ(calls[0], (QStringList{"AbrePorta(1, 5)", sent("13N}"), sent("28}{"), sent("05}"), sent("23}"), sent("28}"),
                                   sent("28}"), sent("22}"), sent("21}"), sent("22}"), sent("22}")}));
}

TEST(PrinterDispatcher, AModelWithoutADriverDoesNothing) {
  // One number past the known models and one negative: every answer is 0, no library is called and
  // no box is shown.
  for (int number : {7, -1}) {
    SCOPED_TRACE(number);
    Fi2Bench bench;
    PrinterDispatcher dispatcher(model(number, true, true), bench.library);
    QStringList results;
    everyOperation(dispatcher, &results);
    EXPECT_EQ(results, (QStringList{"0", "0", "0", "0", "0", "0"}));
    EXPECT_TRUE(bench.calls.isEmpty());
    EXPECT_TRUE(bench.prompt.boxes.empty());
  }
}

TEST(PrinterDispatcher, ModelFourOnlyStartsAndCancels) {
  vexo::ilha::testing::Gp2000Bench bench;
  // The dispatcher gets the base bench's library, while the commands it sends are read from the
  // bench's emulated printer.
  PrinterDispatcher dispatcher(model(kGeneralGp2000, true, true), bench.base.library);
  QStringList results;
  everyOperation(dispatcher, &results);
  // The port opens; the cancellation finds nothing to cancel; the rest is silent.
  EXPECT_EQ(results, (QStringList{"1", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(bench.printer.commands(), std::vector<std::string>{"2A"});
  EXPECT_TRUE(bench.base.calls.isEmpty());
  // ASSERT stops the test before boxes[0] is read when no box was shown.
  ASSERT_EQ(bench.base.prompt.boxes.size(), 1u);
  EXPECT_EQ(bench.base.prompt.boxes[0].title, "ERRO :: Estado da Impressora");
}

TEST(PrinterDispatcher, RegisteredDriversServeTheirModels) {
  auto sweda = std::make_shared<RecordingDriver>();
  for (int number : {kZanthusQz1000, kSwedaIfs7000}) {
    Fi2Bench bench;
    PrinterDispatcher dispatcher(model(number, true, true), bench.library);
    // Registering for both models takes the place of the library driver, so bench.calls stays
    // empty. The one shared driver collects both loops' calls, which is why the expectation is
    // once + once.
    dispatcher.setDriver({kZanthusQz1000, kSwedaIfs7000}, sweda);
    everyOperation(dispatcher);
    EXPECT_TRUE(bench.calls.isEmpty());
  }
  const QStringList once{"initialize", "openPort",          "readingX",       "reductionZ",      "cancelLastCoupon",
                         "status",     "transactionStatus", "daylightSaving", "openDrawer(wait)"};
  // openDrawer(wait) shows that the wait flag from model(number, true, true) reached the
  // registered driver.
  EXPECT_EQ(sweda->calls, once + once);  // models 2 and 3 alike
}

TEST(PrinterDispatcher, NoDrawerInstalledRefusesAndSendsNothing) {
  // Model 9 has no driver and kSwedaIfs7000 has a registered one, yet all three get the same
  // refusal. The installed check therefore comes before any driver is used.
  for (int number : {kBematechFi2, kSwedaIfs7000, 9}) {
    SCOPED_TRACE(number);
    Fi2Bench bench;
    auto other = std::make_shared<RecordingDriver>();
    PrinterDispatcher dispatcher(model(number), bench.library);
    dispatcher.setDriver({kSwedaIfs7000}, other);
    dispatcher.ECF_Abre_Gaveta();
    EXPECT_EQ(bench.boxes(), (QStringList{"Atenção: Gaveta não Instalada\nPara configurar a gaveta clique em:\n"
                                          "Programa> Sistema > Configurações"}));
    EXPECT_EQ(bench.prompt.boxes[0].icon, ui::Icon::Information);
    EXPECT_TRUE(bench.calls.isEmpty());
    EXPECT_TRUE(other->calls.isEmpty());
  }
}

// With wait on, opening the drawer also shows a box asking the user to close it before going on.
TEST(PrinterDispatcher, TheDrawerWaitFollowsTheSetting) {
  Fi2Bench bench;
  PrinterDispatcher dispatcher(model(kBematechFi2, true, true), bench.library);
  dispatcher.ECF_Abre_Gaveta();
  EXPECT_EQ(bench.boxes(), (QStringList{"Gaveta Aberta: Feche a Gaveta e clique OK para continuar..."}));
}

TEST(PrinterSettingsTest, ReadFromSectionEcf) {
  vexo::testing::ScratchProgramDir dir;
  Config config(dir.text() + "/VexoPostoConfig.ini");
  // The file has not been written yet, so this first read returns the defaults.
  PrinterSettings defaults = readPrinterSettings(config);
  EXPECT_EQ(defaults.model, kBematechFi2);
  EXPECT_EQ(defaults.serialPort, 1);
  EXPECT_EQ(defaults.promotionalMessage, maker::kPromoWithSite);
  EXPECT_FALSE(defaults.drawerInstalled || defaults.waitForDrawerClosed || defaults.drawerForEverySale ||
               defaults.drawerOnRequest);

  config.writeString("ECF", "TipoECF", "3");
  config.writeString("ECF", "COM", "2");
  config.writeString("ECF", "EnableMsgP", "0");
  config.writeString("ECF", "MsgP", "Obrigado");
  // GavetaInstalada is not read as a plain 0 or 1: the value "3" counts as installed.
  config.writeString("ECF", "GavetaInstalada", "3");  // as the monitor writes it: installed
  config.writeString("ECF", "EnableGavetaTest", "1");
  config.writeString("ECF", "GavetaVenda", "1");
  config.writeString("ECF", "GavetaInterv", "1");
  PrinterSettings s = readPrinterSettings(config);
  EXPECT_EQ(s.model, kSwedaIfs7000);
  EXPECT_EQ(s.serialPort, 2);
  // The MsgP text is dropped when EnableMsgP is "0".
  EXPECT_EQ(s.promotionalMessage, "");  // EnableMsgP off
  EXPECT_TRUE(s.drawerInstalled && s.waitForDrawerClosed && s.drawerForEverySale && s.drawerOnRequest);
}

}  // namespace
