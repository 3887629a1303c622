/*
 * Checks the Bematech FI II driver routine by routine against a bench printer. Each case sets
 * faults, runs one routine, and compares its result with the library calls, the boxes and the
 * audit-log lines. The driver reads the printer status after commands and shows a status box under
 * a caption. Coupon routines keep a command log, which a refused step dumps before the open coupon
 * is cancelled, with a test item sold first when the printer refuses to cancel. Later tests trace
 * closings whose reply is lost, customer lines fitted to the roll, and start-of-day reports read
 * back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ilha/printer/tests/fi2_bench.h"
#include "platform/sintegra/record60_report.h"

using namespace vexo;
using namespace vexo::ilha;
using vexo::ilha::testing::Fi2Bench;

namespace {

using RoutineCase = vexo::ilha::testing::RoutineCase<Fi2Bench>;
// Binds the shared case runner to the FI II bench.
void run(const std::vector<RoutineCase>& cases) { vexo::ilha::testing::run<Fi2Bench>(cases); }

// Builds a setup step that sets one bench fault, keyed by its name.
auto fault(const char* key, const char* value) {
  return [=](Fi2Bench& b) { b.faults.set(key, value); };
}
// Refuses the named function. A suffix after ':' (":nak", ":0", ":-1", ":-2") picks the kind of
// failure, and the cases below show the box each one brings.
auto refuse(const char* functions) { return fault("Recusar", functions); }

// The status box after a command, under its caption.
QString statusBox(const QString& caption, const QString& registers, const QString& messages) {
  return "Resposta da Impressora: " + caption + "\nResposta:\n-> ACK = 6  ..........  OK\n" + registers +
         "\n\nMensagens do ECF:\n" + messages;
}

// The box and log line for a communication error, as when the printer is off.
const QString kOff = "Atenção: Erro de Comunicação. Verifique!";
const QString kOffLog = "Analisa_iRetorno_Bematech_Fi2: Erro de Comunicação.";
// The box for a reply the printer did not understand. A reading shows it once for each of its two
// status readings.
const QString kNakBox =
    "Atenção: Problemas na Recepção de dados pelo ECF.\nPossíveis Erros:\n\n - \"Timeout\" na recepção de dados pela "
    "impressora;\n - Seqüência de dados enviados estão incorretos.\n\nVerifique o ECF e tente novamente";
// The box and log line of a cancellation that went through.
const QString kCancelled = "Confirmação: Último Cupom Fiscal Cancelado com sucesso!";
const QString kCancelledLog = "Cancela_Cupom_Bematech_Fi2: Último Cupom Fiscal Cancelado com sucesso.";
// The log line written when the first cancellation is refused, before the test item is sold so
// there is something to cancel.
const QString kTestItemLog =
    "Cancela_Cupom_Bematech_Fi2: Comando nao executado -> Executando venda de item TESTE para posterior cancelamento";
// The calls of such a cancellation: check the printer is on and its state, cancel, read the
// status, sell the test item, then state, cancel and status again.
const QStringList kCancelWithTestItem{"VerificaImpressoraLigada",
                                      "VerificaEstadoImpressora",
                                      "CancelaCupom",
                                      "RetornoImpressora",
                                      "VendeItem",
                                      "VerificaEstadoImpressora",
                                      "CancelaCupom",
                                      "RetornoImpressora"};

// A reading X calls LeituraX and then RetornoImpressora twice. Paper low still succeeds, with a
// notice box. Paper out and a refusal fail under the caption. With the printer off, or a parameter
// the library rejects, no status is read.
TEST(BematechFi2Driver, LeituraX) {
  const QString caption = "Não foi possível realizar Leitura X.\nVerifique mensagens do ECF:\n";
  const QString failed = "Leitura_X_Bematech_Fi2: Não foi possível realizar Leitura X";
  auto act = [](BematechFi2Driver& d) { return d.Leitura_X_Bematech_Fi2(); };
  const QStringList read{"LeituraX", "RetornoImpressora", "RetornoImpressora"};
  run({
      {"done", {}, act, true, read, {}, {}},
      {"paper low: done, and said",
       fault("Papel", "pouco"),
       act,
       true,
       read,
       {statusBox("", "-> iST1 = 64\n-> iST2 = 0  ..........  OK", "- Pouco Papel")},
       {}},
      {"paper out",
       fault("Papel", "fim"),
       act,
       false,
       read,
       {statusBox(caption, "-> iST1 = 128\n-> iST2 = 1", "- Fim de papel\n- Comando não executado")},
       {failed}},
      {"refused",
       refuse("LeituraX"),
       act,
       false,
       read,
       {statusBox(caption, "-> iST1 = 0  ..........  OK\n-> iST2 = 1", "- Comando não executado")},
       {failed}},
      {"printer off", fault("Desligada", "1"), act, false, {"LeituraX"}, {kOff}, {kOffLog}},
      // Only "command not executed" refuses a reading; an answer that cannot
      // be read shows its box at each of the two readings.
      {"not understood",
       refuse("LeituraX:nak"),
       act,
       true,
       read,
       {kNakBox, kNakBox},
       {"Retorno_Impressora_Bematech_Fi2: Problemas na Recepção de dados pelo ECF",
        "Retorno_Impressora_Bematech_Fi2: Problemas na Recepção de dados pelo ECF"}},
      // The reading was printed; the second status reading says what the printer says now.
      {"status unreadable once",
       refuse("RetornoImpressora:0"),
       act,
       true,
       read,
       {"Atenção: Erro de Comunicação com o ECF. Verifique!\nVerifique o ECF e tente novamente"},
       {"Retorno_Impressora_Bematech_Fi2: Erro de Comunicação com o ECF."}},
      {"parameter refused by the library",
       refuse("LeituraX:-2"),
       act,
       false,
       {"LeituraX"},
       {"Atenção: Parâmetro de Comando Inválido. Verifique!"},
       {"Analisa_iRetorno_Bematech_Fi2: Parâmetro de Comando Inválido."}},
  });
}

// Reduction Z asks first; No sends nothing. With a coupon open the printer refuses, and the status
// box shows iST1 = 2, the open-coupon bit, with the command-not-executed message.
TEST(BematechFi2Driver, ReducaoZ) {
  const QString question = "Atenção: Executar Redução Z ?";
  auto yes = [](Fi2Bench& b) { b.prompt.answers = {ui::Answer::Yes}; };
  auto act = [](BematechFi2Driver& d) { return d.Reducao_Z_Bematech_Fi2(); };
  run({
      {"No sends nothing", {}, act, false, {}, {question}, {}},
      {"Yes", yes, act, true, {"ReducaoZ", "RetornoImpressora", "RetornoImpressora"}, {question}, {}},
      {"a coupon is open",
       [&](Fi2Bench& b) {
         // Opens a coupon straight through the library, outside the driver, so the driver meets a
         // coupon it did not open.
         yes(b);
         Bematech_FI_AbreCupom("");
       },
       act,
       false,
       {"ReducaoZ", "RetornoImpressora", "RetornoImpressora"},
       {question, statusBox("ERRO: Não foi possível executar Redução Z.\nVerifique mensagens do ECF:\n",
                            "-> iST1 = 2\n-> iST2 = 1", "- Cupom Aberto\n- Comando não executado")},
       {"Reducao_Z_Bematech_Fi2: Não foi possível executar Redução Z."}},
  });
}

// A cancellation checks the printer is on and its state before CancelaCupom and one status
// reading. A refusal reads the status once more for its box. An open coupon the printer refuses to
// cancel gets the test item first. A status that cannot be read after the cancel counts as
// failure.
TEST(BematechFi2Driver, CancelaCupom) {
  auto act = [](BematechFi2Driver& d) { return d.Cancela_Cupom_Bematech_Fi2(); };
  // Makes a sale through the library alone, so there is a last coupon to cancel.
  auto sold = [](Fi2Bench&) { Fi2Bench::sellCouponDirectly(); };
  const QStringList cancel{"VerificaImpressoraLigada", "VerificaEstadoImpressora", "CancelaCupom", "RetornoImpressora"};
  run({
      {"the last coupon", sold, act, true, cancel, {kCancelled}, {kCancelledLog}},
      {"nothing to cancel",
       {},
       act,
       false,
       cancel + QStringList{"RetornoImpressora"},
       {statusBox("ERRO: Não foi possível realizar cancelamento de Cupom Fiscal.\nVerifique mensagens do ECF:\n",
                  "-> iST1 = 0  ..........  OK\n-> iST2 = 5", "- Cancelamento não permitido\n- Comando não executado")},
       {"Cancela_Cupom_Bematech_Fi2: ERRO: Não foi possível realizar cancelamento de Cupom Fiscal."}},
      {"an open coupon the printer refuses: the test item first",
       [](Fi2Bench&) { Bematech_FI_AbreCupom(""); },
       act,
       true,
       kCancelWithTestItem,
       {kCancelled},
       {kTestItemLog, kCancelledLog}},
      {"paper low: cancelled, and said",
       [&](Fi2Bench& b) {
         sold(b);
         b.faults.set("Papel", "pouco");
       },
       act,
       true,
       cancel + QStringList{"RetornoImpressora"},
       {kCancelled, statusBox("", "-> iST1 = 64\n-> iST2 = 0  ..........  OK", "- Pouco Papel")},
       {kCancelledLog}},
      {"printer off",
       fault("Desligada", "1"),
       act,
       false,
       {"VerificaImpressoraLigada"},
       {"Atenção: Problemas na Recepção de dados pelo ECF.\nPossíveis Erros:\n - \"Timeout\" na recepção de dados pela "
        "impressora;\n - Seqüência de dados enviados estão incorretos.\n\nVerifique o ECF e tente novamente",
        "Atenção: Não foi possível cancelar Cupom Fiscal.\nPossíveis Erros:\n - Impressora desligada/desconectada\n\n"
        "Verifique o ECF e tente novamente"},
       {"Cancela_Cupom_Bematech_Fi2: Problemas na Recepção de dados pelo ECF, Não foi possível cancelar Cupom Fiscal"}},
      {"status unreadable after the cancellation",
       [&](Fi2Bench& b) {
         sold(b);
         b.faults.set("Recusar", "RetornoImpressora:-1");
       },
       act,
       false,
       cancel,
       {"Atenção: Erro de Execução da Função. Verifique!\nVerifique o ECF e tente novamente",
        "ERRO: Não foi possível cancelar cupom fiscal"},
       {"Retorno_Impressora_Bematech_Fi2: Erro de Execução da Função.",
        "Cancela_Cupom_Bematech_Fi2: Não foi possível cancelar cupom fiscal."}},
  });
}

// The state box lists ACK, ST1 and ST2 and, when set, the printer's messages. Paper low with a
// coupon open reads ST1 = 66, the 64 of paper low plus the 2 of an open coupon. A NAK (ACK = 21)
// fails. With the printer off the state is never asked.
TEST(BematechFi2Driver, EstadoEcf) {
  auto act = [](BematechFi2Driver& d) { return d.Estado_ECF_Bematech_Fi2(); };
  const QStringList read{"VerificaImpressoraLigada", "VerificaEstadoImpressora"};
  run({
      {"all clear",
       {},
       act,
       true,
       read,
       {"Estado da Impressora: Resposta do ECF:\n-> ACK = 6  .......... OK\n-> ST1 = 0  .......... OK\n-> ST2 = 0  "
        ".......... OK\n"},
       {}},
      {"paper low with a coupon open",
       [](Fi2Bench& b) {
         b.faults.set("Papel", "pouco");
         Bematech_FI_AbreCupom("");
       },
       act,
       true,
       read,
       {"Estado da Impressora: Resposta do ECF:\n-> ACK = 6  .......... OK\n-> ST1 = 66\n-> ST2 = 0  .......... "
        "OK\n\nMensagens da impressora:\n- Pouco Papel\n- Cupom Aberto"},
       {}},
      {"not understood",
       refuse("VerificaEstadoImpressora:nak"),
       act,
       false,
       read,
       {"Estado da Impressora: Resposta do ECF:\n-> ACK = 21\n-> ST1 = 0\n-> ST2 = 0\nHouve um problema na recepção "
        "de dados pela impressora!\nAbaixo estão listados os possíveis erros:\n\n - \"Timeout\" na recepção de dados "
        "pela impressora;\n - Seqüência de dados enviados estão incorretos."},
       {}},
      {"printer off sends nothing",
       fault("Desligada", "1"),
       act,
       false,
       {"VerificaImpressoraLigada"},
       {"ERRO: Impressora desligada/desconectada: Não é possível obter status.\nVerifique se o ECF está ligado e "
        "conectado.\nDepois tente novamente."},
       {"Estado_ECF_Bematech_Fi2: Não é possível obter status, Verifique se o ECF está ligado e conectado."}},
  });
}

// Daylight saving is accepted only after a reduction Z. Without one, the refusal box explains when
// programming is allowed. A status that cannot be read after an accepted command does not undo the
// success.
TEST(BematechFi2Driver, HorarioVerao) {
  auto act = [](BematechFi2Driver& d) { return d.Horario_Verao_Bematech_Fi2(); };
  run({
      {"right after a reduction Z",
       [](Fi2Bench&) { Bematech_FI_ReducaoZ(nullptr, nullptr); },
       act,
       true,
       {"ProgramaHorarioVerao", "RetornoImpressora"},
       {"Confirmação: Horário de verão programado/desprogramado com sucesso!"},
       {"Horario_Verao_Bematech_Fi2: Horário de verão programado/desprogramado com sucesso."}},
      {"without a reduction",
       {},
       act,
       false,
       {"ProgramaHorarioVerao", "RetornoImpressora", "RetornoImpressora"},
       {statusBox("ERRO: Não é possível programar/desprogramar horário de verão.\n\nImportante:\nPara Programar o "
                  "horário de verão é necessário:\n- Ter realizado uma redução Z, sem movimento no dia;\nPara "
                  "Desprogramar o horário de verão:\n- Somente 1 hora após a redução Z, sem movimento no dia.\n",
                  "-> iST1 = 0  ..........  OK\n-> iST2 = 1", "- Comando não executado")},
       {"Horario_Verao_Bematech_Fi2: ERRO: Não é possível programar/desprogramar horário de verão."}},
      {"status unreadable",
       [](Fi2Bench& b) {
         Bematech_FI_ReducaoZ(nullptr, nullptr);
         b.faults.set("Recusar", "RetornoImpressora:0");
       },
       act,
       true,
       {"ProgramaHorarioVerao", "RetornoImpressora"},
       {"Atenção: Erro de Comunicação com o ECF. Verifique!\nVerifique o ECF e tente novamente",
        "Confirmação: Horário de verão programado/desprogramado com sucesso!"},
       {"Retorno_Impressora_Bematech_Fi2: Erro de Comunicação com o ECF.",
        "Horario_Verao_Bematech_Fi2: Horário de verão programado/desprogramado com sucesso."}},
  });
}

// The drawer is checked before the pulse: a drawer already open gets no pulse and false. When
// waiting, each check that reads open shows the shut box once, so three open readings show it
// three times. With the printer off, both unreadable checks show kOff, no pulse goes out, and the
// wait ends.
TEST(BematechFi2Driver, Drawer) {
  const QString shut = "Gaveta Aberta: Feche a Gaveta e clique OK para continuar...";
  auto waiting = [](BematechFi2Driver& d) { return d.Abre_Gaveta_Bematech_Fi2(true); };
  auto notWaiting = [](BematechFi2Driver& d) { return d.Abre_Gaveta_Bematech_Fi2(false); };
  run({
      {"opened, then waited for",
       {},
       waiting,
       true,
       {"VerificaEstadoGaveta", "AcionaGaveta", "VerificaEstadoGaveta", "VerificaEstadoGaveta"},
       {shut},
       {}},
      {"waited for while it shows open",
       fault("LeiturasGavetaAberta", "3"),
       waiting,
       true,
       {"VerificaEstadoGaveta", "AcionaGaveta", "VerificaEstadoGaveta", "VerificaEstadoGaveta", "VerificaEstadoGaveta",
        "VerificaEstadoGaveta"},
       {shut, shut, shut},
       {}},
      {"opened without waiting", {}, notWaiting, true, {"VerificaEstadoGaveta", "AcionaGaveta"}, {}, {}},
      {"already open: no pulse", fault("Gaveta", "presa"), notWaiting, false, {"VerificaEstadoGaveta"}, {}, {}},
      {"printer off: the wait ends at once",
       fault("Desligada", "1"),
       waiting,
       false,
       {"VerificaEstadoGaveta", "VerificaEstadoGaveta"},
       {kOff, kOff},
       {kOffLog, kOffLog}},
  });
}

// A prompt that pulls the printer's plug when asked to shut the drawer.
class UnpluggingPrompt final : public ui::Prompt {
 public:
  // Installs itself as the program's prompt for its lifetime and clears it on destruction, so
  // later tests get the default prompt back.
  explicit UnpluggingPrompt(ecf::FaultControl& faults) : faults_(faults) { ui::setPrompt(this); }
  ~UnpluggingPrompt() override { ui::setPrompt(nullptr); }
  QStringList titles;
  // Records each box's title. The drawer's shut box turns the printer off, so the next drawer
  // check cannot be read.
  void message(const QString& title, const QString&, ui::Icon) override {
    titles << title;
    if (title == "Gaveta Aberta") faults_.set("Desligada", "1");
  }
  // Answers every question with the default answer it is given.
  ui::Answer ask(const QString&, const QString&, ui::Buttons, ui::Answer a, ui::Icon) override { return a; }
  std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return {}; }
  void setBusy(bool) override {}

 private:
  ecf::FaultControl& faults_;
};

// The drawer stays stuck open, so only the printer going silent can end the wait. The one shut box
// is followed by an Atenção box, and the routine returns false.
TEST(BematechFi2Driver, TheDrawerWaitEndsWhenThePrinterStopsAnswering) {
  Fi2Bench bench;
  bench.faults.set("Gaveta", "presa");  // it would report open for ever
  UnpluggingPrompt prompt(bench.faults);
  EXPECT_FALSE(bench.driver.Abre_Gaveta_Bematech_Fi2(true));
  EXPECT_EQ(prompt.titles, (QStringList{"Gaveta Aberta", "Atenção"}));
}

// Coupon routines: the command log, and what a refused step leaves.
const QString kOpening = "Abertura de Cupom - Bematech Fi2 - *CGC_CPF: ";
// The command-log line for kFuel: code cut to 13 digits, description to 29 characters, quantity
// 1,000 as the seven digits 0010000, and value and discount as given.
const QString kItemLine =
    "Vende Item - Bematech Fi2 - *Codigo: 7891234567890 *Descricao: Gasolina Comum Aditivada Prem *Aliquota: T01 "
    "*Tipo_Qnt: f *Qnt: 0010000 *Casas_Decimais: 3 *Valor: 5,799 *Tipo_Desconto: $ *Desconto: 0";
// Fields in the order of kItemLine: code, description, rate, quantity kind, quantity, decimal
// places, value, discount kind and discount.
const Fi2Item kFuel{
    "7891234567890123", "Gasolina Comum Aditivada Premium Super", "T01", "f", "1,000", 3, "5,799", "$", "0"};

// The first line of the dumped command log, with its count of lines.
QString heading(int lines) {
  return QString("ERRO NA IMPRESSAO DE CUPOM FISCAL - %1 Linhas de Log de Erro").arg(lines);
}

// A successful opening reads the status four times and then the coupon number. A refused one dumps
// its one-line log and checks whether a coupon is open: with none, nothing is cancelled; with one
// left open beforehand, it is cancelled rather than sold into. With the printer off, the opening's
// failure boxes are followed by the failed cancellation's two boxes.
TEST(BematechFi2Driver, AbreCupom) {
  auto act = [](BematechFi2Driver& d) { return d.Abre_Cupom_Bematech_Fi2(""); };
  const QString caption =
      "ERRO: Abertura de Cupom Fiscal\nNão foi possível realizar abertura de cupom fiscal.\nRedução Z já foi realizada "
      "ou ocorreu um erro durante\na abertura do cupom fiscal. Verifique!\n\n";
  const QStringList nothingOpen{"VerificaImpressoraLigada", "VerificaEstadoImpressora"};
  run({
      {"opened",
       {},
       act,
       true,
       {"AbreCupom", "RetornoImpressora", "RetornoImpressora", "RetornoImpressora", "RetornoImpressora", "NumeroCupom"},
       {},
       {}},
      {"paper out",
       fault("Papel", "fim"),
       act,
       false,
       QStringList{"AbreCupom", "RetornoImpressora", "RetornoImpressora"} + nothingOpen,
       {statusBox(caption, "-> iST1 = 128\n-> iST2 = 1", "- Fim de papel\n- Comando não executado")},
       {heading(1), kOpening}},
      {"the day was reduced",
       [](Fi2Bench&) { Bematech_FI_ReducaoZ(nullptr, nullptr); },
       act,
       false,
       QStringList{"AbreCupom", "RetornoImpressora", "RetornoImpressora", "RetornoImpressora"} + nothingOpen,
       {statusBox(caption, "-> iST1 = 16\n-> iST2 = 1", "- Impressora em Erro\n- Comando não executado")},
       {heading(1), kOpening}},
      {"a coupon left open is cancelled, not sold into",
       [](Fi2Bench&) {
         Bematech_FI_AbreCupom("");
         Bematech_FI_VendeItem("1", "Gasolina", "T01", "f", "0010000", 3, "5,799", "$", "0");
       },
       act,
       false,
       {"AbreCupom", "RetornoImpressora", "RetornoImpressora", "RetornoImpressora", "RetornoImpressora",
        "RetornoImpressora", "VerificaImpressoraLigada", "VerificaEstadoImpressora", "CancelaCupom",
        "RetornoImpressora"},
       {statusBox(caption, "-> iST1 = 2\n-> iST2 = 1", "- Cupom Aberto\n- Comando não executado")},
       {heading(1), kOpening, kCancelledLog}},
      {"printer off",
       fault("Desligada", "1"),
       act,
       false,
       {"AbreCupom", "VerificaImpressoraLigada"},
       {kOff,
        "Atenção: Erro durante Abertura de Cupom Fiscal...\nVerifique: Não foi possível realizar abertura de cupom "
        "fiscal.",
        "Atenção: Problemas na Recepção de dados pelo ECF.\nPossíveis Erros:\n - \"Timeout\" na recepção de dados pela "
        "impressora;\n - Seqüência de dados enviados estão incorretos.\n\nVerifique o ECF e tente novamente",
        "Atenção: Não foi possível cancelar Cupom Fiscal.\nPossíveis Erros:\n - Impressora desligada/desconectada\n\n"
        "Verifique o ECF e tente novamente"},
       {kOffLog, heading(1), kOpening,
        "Cancela_Cupom_Bematech_Fi2: Problemas na Recepção de dados pelo ECF, Não foi possível cancelar Cupom Fiscal"}},
  });
}

// A refused sale reads the status twice, dumps opening and item, and cancels through the test
// item. An unprogrammed rate is the library's own error, so no status is read. A quantity too
// large is never sent or logged, so its dump holds only the opening.
TEST(BematechFi2Driver, VendeItem) {
  auto opened = [](Fi2Bench& b) { b.driver.Abre_Cupom_Bematech_Fi2(""); };
  auto sell = [](const Fi2Item& item) { return [=](BematechFi2Driver& d) { return d.Vende_Item_Bematech_Fi2(item); }; };
  Fi2Item unknownRate = kFuel;
  unknownRate.aliquota = "T09";
  Fi2Item tooMuch = kFuel;
  tooMuch.quantidade = "1000,000";
  const QString caption =
      "ERRO: Registro de Venda de Item\nOcorreu um erro durante o registro da venda de um item:\nVerifique!\n\n";
  run({
      {"sold, fields cut and filled", opened, sell(kFuel), true, {"VendeItem", "RetornoImpressora"}, {}, {}},
      {"refused: the log, then the coupon cancelled",
       [&](Fi2Bench& b) {
         opened(b);
         b.faults.set("Recusar", "VendeItem");
       },
       sell(kFuel),
       false,
       QStringList{"VendeItem", "RetornoImpressora", "RetornoImpressora"} + kCancelWithTestItem,
       {statusBox(caption, "-> iST1 = 2\n-> iST2 = 1", "- Cupom Aberto\n- Comando não executado")},
       {heading(2), kOpening, kItemLine, kTestItemLog, kCancelledLog}},
      {"rate not programmed",
       opened,
       sell(unknownRate),
       false,
       QStringList{"VendeItem"} + kCancelWithTestItem,
       {"Atenção: Alíquota não programada. Verifique!",
        "Atenção: Erro durante Registro de Venda de Item...\nVerifique: Ocorreu um erro durante o registro da venda dos "
        "itens."},
       {"Analisa_iRetorno_Bematech_Fi2: Alíquota não programada.", heading(2), kOpening,
        QString(kItemLine).replace("T01", "T09"), kTestItemLog, kCancelledLog}},
      {"a quantity the printer cannot hold is not sent",
       opened,
       sell(tooMuch),
       false,
       kCancelWithTestItem,
       {"Atenção: Quantidade maior que a aceita pelo ECF: 1000,000\nVerifique!"},
       {"Vende_Item_Bematech_Fi2: Quantidade maior que a aceita pelo ECF: 1000,000", heading(1), kOpening, kTestItemLog,
        kCancelledLog}},
  });

  // After a successful sale the command log holds the opening and the item, and the item total
  // cuts 1 × 5,799 to 5,79.
  Fi2Bench bench;
  opened(bench);
  ASSERT_TRUE(bench.driver.Vende_Item_Bematech_Fi2(kFuel));
  EXPECT_EQ(bench.driver.commandLog().lines(), (QStringList{kOpening, kItemLine}));
  EXPECT_EQ(bench.memory().openCoupon->items.at(0).total, ecf::Money{579});  // 1 × 5,799, cut to the cent
  Fi2Item half = kFuel;
  // 0,500 is logged as 0005000, the same seven-digit width as 0010000 for 1,000.
  half.quantidade = "0,500";
  ASSERT_TRUE(bench.driver.Vende_Item_Bematech_Fi2(half));
  EXPECT_TRUE(bench.driver.commandLog().lines().last().contains("*Qnt: 0005000 "));
}

TEST(BematechFi2Driver, FechaCupom) {
  auto withItem = [](Fi2Bench& b) {
    b.driver.Abre_Cupom_Bematech_Fi2("");
    b.driver.Vende_Item_Bematech_Fi2(kFuel);
  };
  // Fields: payment, 'D' for a discount, '$' for an amount, a discount of 0000, 0579 paid (the
  // item's 5,79), then empty customer, seller and message lines.
  Fi2Closing paid{"1 - Dinheiro", "D", "$", "0000", "0579", "", "", "", "", "", ""};
  // Paying 0500 against a total of 5,79 is short, so the printer refuses the closing.
  Fi2Closing shortPaid = paid;
  shortPaid.valorPago = "0500";
  auto close = [](const Fi2Closing& c) { return [=](BematechFi2Driver& d) { return d.Fecha_Cupom_Bematech_Fi2(c); }; };
  const QString closingLine =
      "Fecha Cupom - Bematech Fi2 - *Forma_Pgt: 1 - Dinheiro *Acre_Desc: D *Tipo_Acre_Desc: $ *Valor_Acre_Desc: 0000 "
      "*Valor_Pago: 0500 *Nome:  *End:  *Ref:  *Bairro:  *Vendedor:  *Msg_P: ";
  // A short payment dumps heading(3) over opening, item and closing. The coupon is then cancelled
  // directly, with no test item, since it holds an item.
  run({
      {"closed", withItem, close(paid), true, {"FechaCupom", "RetornoImpressora"}, {}, {}},
      {"paid short: refused and cancelled",
       withItem,
       close(shortPaid),
       false,
       {"FechaCupom", "RetornoImpressora", "RetornoImpressora", "VerificaImpressoraLigada", "VerificaEstadoImpressora",
        "CancelaCupom", "RetornoImpressora"},
       {statusBox("ERRO: Fechamento de Cupom Fiscal\nOcorreu um erro durante o fechamento do cupom:\nVerifique!\n\n",
                  "-> iST1 = 2\n-> iST2 = 1", "- Cupom Aberto\n- Comando não executado")},
       {heading(3), kOpening, kItemLine, closingLine, kCancelledLog}},
  });
}

// A closing whose outcome cannot be read is settled by asking the printer:
// the coupon printed is a sale to book, one still open is cancelled.
TEST(BematechFi2Driver, AnUnansweredClosingIsSettledByThePrinter) {
  const Fi2Closing paid{"1 - Dinheiro", "D", "$", "0000", "0579", "", "", "", "", "", ""};
  const QString unreadable = "Atenção: Erro de Comunicação com o ECF. Verifique!\nVerifique o ECF e tente novamente";
  const QString unreadableLog = "Retorno_Impressora_Bematech_Fi2: Erro de Comunicação com o ECF.";
  // issued says whether the coupon ends booked; calls and boxes are what the settling path leaves.
  struct Case {
    const char* name;
    const char* refusal;
    bool issued;
    QStringList calls, boxes;
  } cases[] = {
      {"printed, its status lost",
       "RetornoImpressora:0",
       true,
       {"FechaCupom", "RetornoImpressora", "VerificaEstadoImpressora", "NumeroCupom"},
       {unreadable, "Informação: O ECF confirmou a emissão do Cupom Fiscal 000001."}},
      {"the command lost on the way",
       "FechaCupom:0",
       false,
       {"FechaCupom", "VerificaEstadoImpressora", "VerificaImpressoraLigada", "VerificaEstadoImpressora",
        "CancelaCupom", "RetornoImpressora"},
       {"Atenção: Erro de Comunicação. Verifique!",
        "Atenção: Erro durante Fechamento de Cupom Fiscal...\nVerifique: Ocorreu um erro durante o fechamento do "
        "cupom."}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fi2Bench bench;
    ASSERT_TRUE(bench.driver.Abre_Cupom_Bematech_Fi2(""));
    ASSERT_TRUE(bench.driver.Vende_Item_Bematech_Fi2(kFuel));
    bench.faults.set("Recusar", c.refusal);
    bench.observeFromHere();
    EXPECT_EQ(bench.driver.Fecha_Cupom_Bematech_Fi2(paid), c.issued);
    EXPECT_EQ(bench.calls, c.calls);
    EXPECT_EQ(bench.boxes(), c.boxes);
    ecf::FiscalMemory m = bench.memory();
    EXPECT_FALSE(m.openCoupon) << "nothing is left open";
    EXPECT_EQ(m.lastCoupon.has_value(), c.issued) << "a coupon not issued is cancelled, never booked";
    EXPECT_EQ(m.dayTotals.count(ecf::kCancellations), c.issued ? 0u : 1u);
    if (c.issued) {
      EXPECT_EQ(
          bench.logLines(),
          (QStringList{unreadableLog, "Fecha_Cupom_Bematech_Fi2: ECF confirmou a emissão do Cupom Fiscal 000001"}));
    }
  }
}

// A coupon that is no longer open while the printer's last document is
// another one (cancelled from elsewhere, and a reading printed since) was
// not issued by this sale.
TEST(BematechFi2Driver, AClosingIsNotTakenForAnotherDocument) {
  // The coupon is cancelled and a reading X printed outside the driver, before the closing is lost
  // on the way.
  Fi2Bench bench;
  ASSERT_TRUE(bench.driver.Abre_Cupom_Bematech_Fi2(""));
  ASSERT_TRUE(bench.driver.Vende_Item_Bematech_Fi2(kFuel));
  ASSERT_EQ(Bematech_FI_CancelaCupom(), 1);
  ASSERT_EQ(Bematech_FI_LeituraX(), 1);
  bench.faults.set("Recusar", "FechaCupom:0");
  bench.observeFromHere();
  EXPECT_FALSE(
      bench.driver.Fecha_Cupom_Bematech_Fi2({"1 - Dinheiro", "D", "$", "0000", "0579", "", "", "", "", "", ""}));
  // The driver compares the coupon's number with the printer's last document: 000001 against
  // 000002, the reading printed after the cancellation. The coupon is reported not issued.
  EXPECT_TRUE(bench.logLines().contains(
      "Fecha_Cupom_Bematech_Fi2: Cupom Fiscal 000001 não emitido; último documento do ECF: 000002"));
  EXPECT_FALSE(bench.calls.contains("CancelaCupom")) << "nothing open, so nothing more is cancelled";
}

// Each customer line is labelled and fitted to 48 columns. "Nome: " takes 6, so the 50-character
// name is cut to 42. "End.: Rua A, 10" is padded to 48, and empty lines stay empty in the log. The
// printed roll shows the lines without the padding.
TEST(BematechFi2Driver, TheClosingFitsTheCustomerLinesTo48Columns) {
  Fi2Bench bench;
  bench.driver.Abre_Cupom_Bematech_Fi2("");
  bench.driver.Vende_Item_Bematech_Fi2(kFuel);
  const QString fifty = "Transportadora Rodoviaria Irmaos Albuquerque Ltda.";
  ASSERT_EQ(fifty.size(), 50);
  ASSERT_TRUE(bench.driver.Fecha_Cupom_Bematech_Fi2(
      {"1 - Dinheiro", "D", "$", "0000", "1000", fifty, "Rua A, 10", "", "Centro", "", "Volte sempre"}));
  QString line = bench.driver.commandLog().lines().last();
  EXPECT_TRUE(line.contains("*Nome: Nome: " + fifty.left(42) + " *End: "));
  EXPECT_TRUE(line.contains("*End: " + QString("End.: Rua A, 10").leftJustified(48) + " *Ref:  *Bairro: "));
  EXPECT_TRUE(line.contains("*Vendedor:  *Msg_P: " + QString("Volte sempre").leftJustified(48)));

  // The bench writes the printed roll to ECF/bobina.txt under its directory.
  QFile roll(bench.dir.text() + "/ECF/bobina.txt");
  ASSERT_TRUE(roll.open(QIODevice::ReadOnly));
  QString printed = QString::fromUtf8(roll.readAll());
  EXPECT_TRUE(printed.contains("\nNome: " + fifty.left(42) + "\nEnd.: Rua A, 10\nBairro: Centro\nVolte sempre\n" +
                               kCreditLine + "\n"));
}

// A booked coupon survives a refused opening: with no coupon open nothing
// is cancelled (the library would cancel the last coupon).
TEST(BematechFi2Driver, AFailedStepCancelsOnlyAnOpenCoupon) {
  Fi2Bench bench;
  ASSERT_TRUE(bench.driver.Abre_Cupom_Bematech_Fi2(""));
  ASSERT_TRUE(bench.driver.Vende_Item_Bematech_Fi2(kFuel));
  ASSERT_TRUE(
      bench.driver.Fecha_Cupom_Bematech_Fi2({"1 - Dinheiro", "D", "$", "0000", "0579", "", "", "", "", "", ""}));
  // With paper out the next opening is refused. With no coupon open, no CancelaCupom is sent, and
  // the booked coupon stays cancellable with no cancellation counted.
  bench.faults.set("Papel", "fim");
  bench.observeFromHere();
  EXPECT_FALSE(bench.driver.Abre_Cupom_Bematech_Fi2(""));
  EXPECT_FALSE(bench.calls.contains("CancelaCupom"));
  ecf::FiscalMemory m = bench.memory();
  ASSERT_TRUE(m.lastCoupon);
  EXPECT_TRUE(m.lastCoupon->cancellable);
  EXPECT_EQ(m.dayTotals.count(ecf::kCancellations), 0u);
}

// A day with two items and a 0,79 discount is reduced, and the next day's R60M and R60A reports
// are read back through the Sintegra library. Gross is 5,79 + 5,00 = 10,79 (m[10]). The totalizers
// 5,36 and 4,64 sum to 10,00, the gross less the discount.
TEST(BematechFi2Driver, StartOfDayReportsReadBackThroughTheSintegraLibrary) {
  Fi2Bench bench;
  bench.prompt.answers = {ui::Answer::Yes};
  ASSERT_TRUE(bench.driver.Abre_Cupom_Bematech_Fi2("111.444.777-35"));
  ASSERT_TRUE(bench.driver.Vende_Item_Bematech_Fi2(kFuel));
  // Two units of 2,50, quantity kind "I" with 2 decimal places, add 5,00 to the 5,79 of kFuel.
  ASSERT_TRUE(bench.driver.Vende_Item_Bematech_Fi2({"9", "Agua", "II", "I", "2", 2, "2,50", "$", "0"}));
  ASSERT_TRUE(
      bench.driver.Fecha_Cupom_Bematech_Fi2({"1 - Dinheiro", "D", "$", "0079", "1000", "", "", "", "", "", ""}));
  ASSERT_TRUE(bench.driver.Reducao_Z_Bematech_Fi2());
  EXPECT_FALSE(bench.driver.Abre_Dia_Bematech_Fi2());  // the day was reduced
  // Moves the bench clock a day, so the reports concern the reduced day and a new movement day can
  // open.
  bench.clock.moment = bench.clock.moment.addDays(1);

  ASSERT_TRUE(bench.driver.R60M_Bematech_Fi2());
  QString report = ecf::bemafi::record60ReportPath();
  std::array<QString, 13> m;
  // The reader fills the 13 fields of the record 60M line. isErrorLine checks that it returned a
  // record rather than an error.
  ASSERT_FALSE(sintegra::isErrorLine(sintegra::Registro60M_ECF(report, "1", m)));
  const ecf::Reduction z = *bench.memory().lastReduction;
  EXPECT_EQ(m, (std::array<QString, 13>{"60", "M", "15/03/2024", bench.memory().serialNumber, "1", "2D", "1", "2", "1",
                                        "1", z.gross.plainText(), z.grandTotal.plainText(), ""}));
  EXPECT_EQ(m[10], "10,79");

  ASSERT_TRUE(bench.driver.R60A_Bematech_Fi2());
  // One 60A entry for each totalizer of the reduction, compared as code=value.
  ASSERT_EQ(sintegra::Registro60A_Qnt(report, "1"), int(z.totalizers.size()));
  QStringList entries;
  for (int i = 0; i < sintegra::Registro60A_Qnt(report, "1"); ++i) {
    std::array<QString, 7> a;
    sintegra::Registro60A_ECF(report, "1", i, a);
    entries << a[4] + "=" + a[5];
  }
  EXPECT_EQ(entries, (QStringList{"1700=5,36", "DESC=0,79", "I=4,64"}));

  // Once the day has moved, opening the day succeeds, and the movement day is the clock's new
  // date.
  EXPECT_TRUE(bench.driver.Abre_Dia_Bematech_Fi2());
  EXPECT_EQ(bench.memory().movementDay, QDate(2024, 3, 16));
}

}  // namespace
