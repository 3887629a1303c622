/*
 * Checks the Bematech FI driver against a bench printer. Each routine case sets up the bench, runs
 * one driver routine, and compares its result with the calls sent on COM1, the message boxes shown
 * and the audit-log lines. Faults set on the bench make the printer refuse a function, go off or
 * run out of paper. Separate tests cover: a refused step, which keeps the coupon open; a coupon
 * printed alike by the FI and FI II drivers; the two libraries sharing one printer; a missing
 * library, which calls nothing; and where the library is looked for.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <functional>

#include "ilha/printer/bematech_fi1_library.h"
#include "shared/testing/recording_prompt.h"

#include "ilha/printer/tests/fi1_bench.h"
#include "ilha/printer/tests/fi2_bench.h"

using namespace vexo;
using namespace vexo::ilha;
using vexo::ilha::testing::Fi1Bench;
using vexo::ilha::testing::Fi2Bench;
using vexo::ilha::testing::sentOnCom1;

namespace {

using RoutineCase = vexo::ilha::testing::RoutineCase<Fi1Bench>;
// Binds the shared case runner to the FI bench, so each table below lists only its cases.
void run(const std::vector<RoutineCase>& cases) { vexo::ilha::testing::run<Fi1Bench>(cases); }

// Builds a setup step that sets one bench fault. The key names the fault and the value its
// setting, as "Recusar" with the function to refuse or "Papel" with the paper state.
auto fault(const char* key, const char* value) {
  return [=](Fi1Bench& b) { b.faults.set(key, value); };
}
// Builds a setup step that opens a coupon and stops the case at once if the printer refuses, so
// later steps never run against a closed coupon.
auto opened = [](Fi1Bench& b) { ASSERT_TRUE(b.driver.Abre_Cupom_Bematech_Fi1()); };

// An item whose code and description are longer than the FI fields. kFuelItem shows each field as
// sent: the code is cut to 13 digits and the description to 29 characters, "1,000" becomes the
// seven digits 0010000, "5,799" loses its comma as 5799, and the discount "0" becomes 0000.
const Fi1Item kFuel{"7891234567890123", "Gasolina Comum Aditivada Premium Super Plus", "01", "1,000", "5,799", "0"};
const QString kFuelItem = "<ESC>|9|7891234567890|Gasolina Comum Aditivada Prem|01|0010000|5799|0000|<ESC>";
// Builds a setup step that opens a coupon and sells kFuel into it, for cases that need a coupon
// with one item.
auto withItem = [](Fi1Bench& b) {
  opened(b);
  ASSERT_TRUE(b.driver.Vende_Item_Bematech_Fi1(kFuel));
};

// The box and log line shown when the port cannot open, as with fault "Desligada". kClosePort and
// kClosePortLog follow when the port then also fails to close.
const QString kOffPort =
    "Erro!: Erro ao tentar Abrir a Porta de Comunicação com o ECF - COM1\nVerifique:\n1 - Se a impressora está ligada "
    "e pronta.\n2 - Se a configuração do ECF está correta.";
const QString kOffPortLog =
    "Abre_Porta_Bematech_Fi1: ERRO: Erro ao tentar Abrir a Porta de Comunicação com o ECF - COM1";
const QString kClosePort = "Erro!: Erro ao tentar Fechar a Porta de Comunicação com o ECF - COM1\nVerifique...";
const QString kClosePortLog =
    "Fecha_Porta_Bematech_Fi1: ERRO: Erro ao tentar Fechar a Porta de Comunicação com o ECF - COM1";
// The box and log line for a command the printer did not take. Every refused simple command shows
// this pair before its own log line.
const QString kNotSent = "Atenção: Problemas ao tentar Enviar Comando\nVerifique o ECF e tente novamente.";
const QString kNotSentLog = "Envia_Bematech_Fi1: ERRO: Problemas ao tentar Enviar Comando";
// The only calls a printer that is off receives: the port is opened by name and closed again, and
// no command text goes out.
const QStringList kOff{"IniPortaStr(COM1)", "FechaPorta()"};

// The first line of the dumped command log, which counts the lines under it. heading(1) follows a
// lone opening; heading(2) follows an opening and one item.
QString heading(int lines) {
  return QString("ERRO NA IMPRESSAO DE CUPOM FISCAL - %1 Linhas de Log de Erro").arg(lines);
}

// Reduction Z asks first and sends nothing on No. openDrawer(true) still sends only the pulse, so
// this driver never waits for the drawer to shut. A refused command logs both the send failure and
// the routine's own line. A port that fails only to close still counts the command as sent and
// returns true.
TEST(BematechFi1Driver, SimpleCommands) {
  // Makes the bench prompt answer Yes to the next question, the reduction Z confirmation.
  auto yes = [](Fi1Bench& b) { b.prompt.answers = {ui::Answer::Yes}; };
  const QString question = "Atenção: Executar Redução Z ?";
  auto drawer = [](BematechFi1Driver& d) { return d.Abre_Gaveta_Bematech_Fi1(); };
  auto x = [](BematechFi1Driver& d) { return d.Leitura_X_Bematech_Fi1(); };
  auto z = [](BematechFi1Driver& d) { return d.Reducao_Z_Bematech_Fi1(); };
  auto cancel = [](BematechFi1Driver& d) { return d.Cancela_Cupom_Bematech_Fi1(); };
  run({
      {"drawer", {}, drawer, true, sentOnCom1("<ESC>|22|@|<ESC>"), {}, {}},
      {"the drawer never waits",
       {},
       [](BematechFi1Driver& d) { return d.openDrawer(true); },
       true,
       sentOnCom1("<ESC>|22|@|<ESC>"),
       {},
       {}},
      {"reading X", {}, x, true, sentOnCom1("<ESC>|06|<ESC>"), {}, {}},
      {"reduction Z answered No sends nothing", {}, z, false, {}, {question}, {}},
      {"reduction Z", yes, z, true, sentOnCom1("<ESC>|05|<ESC>"), {question}, {}},
      {"cancel the open coupon", withItem, cancel, true, sentOnCom1("<ESC>|14|<ESC>"), {}, {}},
      {"nothing to cancel: refused by the printer",
       {},
       cancel,
       false,
       sentOnCom1("<ESC>|14|<ESC>"),
       {kNotSent},
       {kNotSentLog, "Cancela_Cupom_Bematech_Fi1: ERRO: Cancelamento de Cumpom"}},
      {"reading X with a coupon open",
       opened,
       x,
       false,
       sentOnCom1("<ESC>|06|<ESC>"),
       {kNotSent},
       {kNotSentLog, "Leitura_X_Bematech_Fi1: ERRO: Envio de Leitura X"}},
      {"printer off: both port boxes",
       fault("Desligada", "1"),
       drawer,
       false,
       kOff,
       {kOffPort, kClosePort},
       {kOffPortLog, kClosePortLog, "Abre_Gaveta_Bematech_Fi1: ERRO: Abertura de Gaveta"}},
      {"the port does not close: sent all the same",
       fault("Recusar", "FechaPorta"),
       x,
       true,
       sentOnCom1("<ESC>|06|<ESC>"),
       {kClosePort},
       {kClosePortLog}},
  });
}

// Checks how each coupon command lays out its fields: text is cut or blank-filled to width, and
// separators are blanked. A quantity or value too wide for the printer is refused before anything
// is sent. The log dump then lists the lines logged so far, so a refused discount shows heading(2)
// with the opening and the item.
TEST(BematechFi1Driver, CouponCommandsAndTheirFields) {
  auto sell = [](Fi1Item item) { return [=](BematechFi1Driver& d) { return d.Vende_Item_Bematech_Fi1(item); }; };
  auto discount = [](QString value, QChar kind) {
    return [=](BematechFi1Driver& d) { return d.Desconto_Cupom_Bematech_Fi1(value, kind); };
  };
  // A 5-character description with rate II. The expected text pads it with 24 blanks to the
  // 29-column field.
  Fi1Item shortName = kFuel;
  shortName.descricao = "Agua ";
  shortName.tributo = "II";
  // A '|' or ESC inside the description would split the command. The expected "Oleo 2T " plus 21
  // blanks shows each turned into a blank, 8 + 21 = 29 columns.
  Fi1Item piped = shortName;
  piped.descricao = "Oleo|2T\x1b";
  // "1000,000" would need eight digits (10000000) in the seven-digit quantity field, so the sale
  // is refused unsent.
  Fi1Item heavy = kFuel;
  heavy.quantidade = "1000,000";
  Fi1Item dear = kFuel;
  dear.valor = "123456,789";
  run({
      {"open",
       {},
       [](BematechFi1Driver& d) { return d.Abre_Cupom_Bematech_Fi1(); },
       true,
       sentOnCom1("<ESC>|0|<ESC>"),
       {},
       {},
       {100}},
      {"item: code 13, description 29, quantity 7, value not filled, discount 4",
       opened,
       sell(kFuel),
       true,
       sentOnCom1(kFuelItem),
       {},
       {},
       {100}},
      {"a short description is filled with blanks",
       opened,
       sell(shortName),
       true,
       sentOnCom1("<ESC>|9|7891234567890|Agua " + QString(24, u' ') + "|II|0010000|5799|0000|<ESC>"),
       {},
       {},
       {100}},
      {"a separator in a text cannot shift the fields",
       opened,
       sell(piped),
       true,
       sentOnCom1("<ESC>|9|7891234567890|Oleo 2T " + QString(21, u' ') + "|II|0010000|5799|0000|<ESC>"),
       {},
       {},
       {100}},
      {"a quantity that does not fit is not sent",
       opened,
       sell(heavy),
       false,
       {},
       {"Atenção: Quantidade maior que a aceita pelo ECF: 1000,000\nVerifique!"},
       {"Vende_Item_Bematech_Fi1: Quantidade maior que a aceita pelo ECF: 1000,000", heading(1),
        "Abertura de Cupom - Bematech Fi1"},
       {100}},
      {"a value that does not fit is not sent",
       opened,
       sell(dear),
       false,
       {},
       {"Atenção: Valor maior que o aceito pelo ECF: 123456,789\nVerifique!"},
       {"Vende_Item_Bematech_Fi1: Valor maior que o aceito pelo ECF: 123456,789", heading(1),
        "Abertura de Cupom - Bematech Fi1"},
       {100}},
      {"discount \"d\": an amount of up to 14 digits",
       withItem,
       discount("0,79", 'd'),
       true,
       sentOnCom1("<ESC>|32|d|079|<ESC>"),
       {},
       {},
       {200}},
      {"discount \"D\": a percentage of up to 4 digits",
       withItem,
       discount("10,00", 'D'),
       true,
       sentOnCom1("<ESC>|32|D|1000|<ESC>"),
       {},
       {},
       {200}},
      {"discount \"D\" of 6 digits is not cut to 4",
       withItem,
       discount("123456", 'D'),
       false,
       {},
       {"Atenção: Valor maior que o aceito pelo ECF: 123456\nVerifique!"},
       {"Desconto_Cupom_Bematech_Fi1: Valor maior que o aceito pelo ECF: 123456", heading(2),
        "Abertura de Cupom - Bematech Fi1",
        "Vende Item - Bematech Fi1 - *Código: 7891234567890 *Descrição: Gasolina Comum Aditivada Prem *Tributo: 01 "
        "*Qnt: 0010000 *Valor: 5799 *Desconto: 0000"},
       {200}},
      {"totalize: payment cut to 22",
       withItem,
       [](BematechFi1Driver& d) { return d.Totaliza_Cupom_Bematech_Fi1("1 - Dinheiro em especie ou troco", "5,79"); },
       true,
       sentOnCom1("<ESC>|33|1 - Dinheiro em especi|579|<ESC>"),
       {},
       {},
       {200}},
  });
}

// A second sale of kFuel is refused while the first stays booked. The dump shows heading(3) over
// the opening, the first item and the refused one, and the coupon keeps its one item because this
// driver cancels nothing. Then, with paper out, a totalization is refused too, and its own box
// follows the send box.
TEST(BematechFi1Driver, ARefusedStepDumpsTheLogAndCancelsNothing) {
  Fi1Bench bench;
  ASSERT_TRUE(bench.driver.Abre_Cupom_Bematech_Fi1());
  ASSERT_TRUE(bench.driver.Vende_Item_Bematech_Fi1(kFuel));
  // The bench refuses FormataTX. The command text still reaches COM1, as the expected calls show,
  // but counts as not sent.
  bench.faults.set("Recusar", "FormataTX");
  // Calls, boxes and log lines are compared only from here, so the opening and first sale above
  // are left out.
  bench.observeFromHere();
  EXPECT_FALSE(bench.driver.Vende_Item_Bematech_Fi1(kFuel));
  EXPECT_EQ(bench.calls, sentOnCom1(kFuelItem));
  const QString itemLine =
      "Vende Item - Bematech Fi1 - *Código: 7891234567890 *Descrição: Gasolina Comum Aditivada Prem *Tributo: 01 "
      "*Qnt: 0010000 *Valor: 5799 *Desconto: 0000";
  EXPECT_EQ(bench.logLines(),
            (QStringList{kNotSentLog, heading(3), "Abertura de Cupom - Bematech Fi1", itemLine, itemLine}));
  EXPECT_EQ(bench.boxes(), (QStringList{kNotSent,
                                        "Atenção: Erro durante Registro de Venda de Item...\nVerifique: "
                                        "Ocorreu um erro durante o registro da venda dos itens."}));
  // The bench sleeper recorded one wait, of 100, for the one item attempt.
  EXPECT_EQ(bench.sleeper.waits, std::vector<int>{100});
  EXPECT_EQ(bench.memory().openCoupon->items.size(), 1u);  // still open: the FI cancels nothing

  // Paper out: every printing command refused, each step with its box.
  bench.faults.set("Papel", "fim");
  bench.observeFromHere();
  EXPECT_FALSE(bench.driver.Totaliza_Cupom_Bematech_Fi1("Dinheiro", "579"));
  // value(1) is the second box, or empty if fewer than two showed; the first is the send box.
  EXPECT_EQ(bench.boxes().value(1),
            "Atenção: Erro durante Totalização de Cupom Fiscal...\nVerifique: Ocorreu um erro "
            "durante a totalização do cupom.");
}

// The same coupon, printed by the FI II and by the FI driver on one printer,
// reads alike on the printout and weighs alike in the fiscal memory.
TEST(BematechFi1Driver, PrintsTheCouponTheFi2DriverPrints) {
  // The FI II bench prints its sample coupon first, and its fiscal memory and printout become what
  // the FI run must match.
  Fi2Bench fi2;
  fi2.printSampleCoupon();
  ecf::FiscalMemory afterFi2 = fi2.memory();
  std::string fi2Printout = fi2.printoutOfAnyModel();

  Fi1Bench fi1;  // the same directory layout, on a new printer
  ASSERT_TRUE(fi1.driver.Abre_Cupom_Bematech_Fi1());
  // 10 × 5,799 gives 57,99 and 2 × 2,500 gives 5,00, so 62,99 less the discount of 0,79 makes the
  // total of 62,20 that is paid as 6220 and checked at the end.
  ASSERT_TRUE(fi1.driver.Vende_Item_Bematech_Fi1({"1", "Gasolina Comum", "01", "10,000", "5,799", "0"}));
  ASSERT_TRUE(fi1.driver.Vende_Item_Bematech_Fi1({"9", "Agua", "II", "2,000", "2,500", "0"}));
  ASSERT_TRUE(fi1.driver.Desconto_Cupom_Bematech_Fi1("79", 'd'));
  ASSERT_TRUE(fi1.driver.Totaliza_Cupom_Bematech_Fi1("Dinheiro", "6220"));
  ASSERT_TRUE(fi1.driver.Fecha_Cupom_Bematech_Fi1({"Maria", "Rua A, 10", "", "Centro", "Jose", "Volte sempre"}));

  // The printouts must match character for character. The fiscal memory must agree in day totals,
  // grand total and COO.
  EXPECT_EQ(fi1.printoutOfAnyModel(), fi2Printout);
  ecf::FiscalMemory m = fi1.memory();
  EXPECT_EQ(m.dayTotals, afterFi2.dayTotals);
  EXPECT_EQ(m.grandTotal, afterFi2.grandTotal);
  EXPECT_EQ(m.coo, afterFi2.coo);
  ASSERT_TRUE(m.lastCoupon);
  EXPECT_EQ(m.lastCoupon->total, ecf::Money{6220});
  EXPECT_TRUE(fi1.printout().contains("15/03/2024 09:00:00"));  // the library keeps the program's clock
}

// A coupon opened by the FI II and closed by the FI: one printer.
TEST(BematechFi1Driver, SharesThePrinterWithTheFi2Library) {
  // A coupon opened through the FI II library blocks an FI opening, and the FI cancellation closes
  // it. Both libraries therefore drive one printer state.
  Fi1Bench bench;
  ASSERT_EQ(Bematech_FI_AbreCupom(""), 1);
  EXPECT_FALSE(bench.driver.Abre_Cupom_Bematech_Fi1());  // a coupon is open
  ASSERT_TRUE(bench.driver.Cancela_Cupom_Bematech_Fi1());
  EXPECT_FALSE(ecf::bemafi::printer().couponOpen());
}

// Covers a missing library and an incomplete one. Start fails either way, and the incomplete one
// shows its unreadable box twice. Afterwards neither reading X nor the opening reaches the
// library: each send logs the not-loaded line, and the opening also dumps its one-line command
// log.
TEST(BematechFi1Driver, WithoutItsLibraryNothingIsCalled) {
  const QString unreadable = "Atenção!: Erro ao fazer a leitura da Mp20Fi32.dll. Verifique...";
  // Each path is paired with the boxes one start shows: none for a missing file, the unreadable
  // box for an incomplete one.
  for (const auto& [path, startBoxes] : std::vector<std::pair<QString, QStringList>>{
           {"/nonexistent/libMp20Fi32.so", {}}, {MP20FI32_INCOMPLETE_LIBRARY, {unreadable}}}) {
    SCOPED_TRACE(path.toStdString());
    Fi1Bench bench(path);
    EXPECT_FALSE(bench.driver.Inicializa_Bematech_Fi1());
    EXPECT_EQ(bench.boxes(), startBoxes + startBoxes);  // once per start
    bench.observeFromHere();
    EXPECT_FALSE(bench.driver.Leitura_X_Bematech_Fi1());
    EXPECT_FALSE(bench.driver.Abre_Cupom_Bematech_Fi1());
    EXPECT_TRUE(bench.calls.isEmpty());
    EXPECT_EQ(bench.boxes(), (QStringList{unreadable, unreadable,
                                          "Atenção: Erro durante Abertura de Cupom Fiscal...\nVerifique: Não foi "
                                          "possível realizar abertura de cupom fiscal."}));
    const QString notLoaded = "Envia_Bematech_Fi1: ERRO: Erro ao fazer a leitura da Mp20Fi32.dll. Verifique...";
    EXPECT_EQ(bench.logLines(), (QStringList{notLoaded, "Leitura_X_Bematech_Fi1: ERRO: Envio de Leitura X", notLoaded,
                                             heading(1), "Abertura de Cupom - Bematech Fi1"}));
  }
}

// The FI library is found in the program directory, which VEXO_PROGRAM_DIR
// may move to the configuration folder, else beside the program.
TEST(BematechFi1Driver, ItsLibraryIsFoundBesideTheConfigurationOrBesideTheProgram) {
  // A scratch program directory. Until the library file is placed in it, the path falls back to
  // the directory beside the running program.
  vexo::testing::ScratchProgramDir dir;
  EXPECT_EQ(bematechFi1LibraryPath(), QCoreApplication::applicationDirPath() + "/libMp20Fi32.so");
  // An empty file under the right name is enough to move the path to the scratch directory.
  QFile placed(dir.text() + "/libMp20Fi32.so");
  ASSERT_TRUE(placed.open(QIODevice::WriteOnly));
  placed.close();
  EXPECT_EQ(bematechFi1LibraryPath(), dir.text() + "/libMp20Fi32.so");
}

}  // namespace
