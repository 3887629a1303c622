/*
 * Tests the Sweda IFS7000 driver against an emulated printer. Most checks are tables passed to the
 * shared run helper: each case gets a fresh SwedaBench, an optional arrange step, one driver call,
 * and the expected result, commands sent, boxes and log lines. The other tests cover refusals that
 * dump the log and cancel the coupon, retries while the cashier answers Yes, a coupon compared
 * with the FI II driver's printout, and parsing of the printer's state and reply strings.
 */
#include <gtest/gtest.h>

#include "ilha/printer/tests/fi2_bench.h"
#include "ilha/printer/tests/sweda_bench.h"

using namespace vexo;
using namespace vexo::ilha;
using vexo::ilha::testing::Fi2Bench;
using vexo::ilha::testing::sent;
using vexo::ilha::testing::SwedaBench;
using Driver = SwedaIfs7000Driver;

namespace {

using RoutineCase = vexo::ilha::testing::RoutineCase<SwedaBench>;
// Binds the shared table runner to SwedaBench so that the cases here need not name the bench type.
void run(const std::vector<RoutineCase>& cases) { vexo::ilha::testing::run<SwedaBench>(cases); }

// Builds an arrange step that sets one fault on the bench's emulated printer before the call under
// test.
auto fault(const char* key, const char* value) {
  return [=](SwedaBench& b) { b.faults.set(key, value); };
}
// Opens a walk-in coupon, with "0" as the CGC/CPF. The assertion stops the case if the opening is
// refused.
auto opened = [](SwedaBench& b) { ASSERT_TRUE(b.driver.Abre_Cupom_Sweda_IFS7000("0")); };
const SwedaItem kFuel{"1", "1,000", "5,799", "5,79", "Gasolina Comum Aditivada Premium", "T01"};
// The exact item command for kFuel, with fixed-width fields: code "1" padded to 13, quantity 1,000
// as "0010000", unit price as 9 digits, subtotal 5,79 as 12 digits "000000000579", the description
// cut to its first 24 characters, and tax "T01", closed by "}".
const QString kFuelItem = sent("011            0010000000005799000000000579Gasolina Comum AditivadaT01}");
auto withItem = [](SwedaBench& b) {
  opened(b);
  ASSERT_TRUE(b.driver.Vende_Item_Sweda_IFS7000(kFuel));
};

// The details of a reply in a refusal box.
QString details(const QString& reply, const QString& status) {
  // Layout of the reply section in a box: the raw reply first, then the status lines decoded from
  // it.
  return "Retorno do ECF: \n" + reply + "\n\nStatus do ECF: " + status;
}
const QString kOk = "\n - Último Comando executado com sucesso";
const QString kNotDone = "\n - Último Comando não executado";
const QString kPaper = "\n - Impressora tem papel";
const QString kNoMessage = "\n - Nenhuma mensagem de erro específica retornada pelo ECF";
// What a box shows when no reply could be read: no "OK" variable and no error message.
const QString kNoReply = details("", "\n - Erro ao Ler variável de \"OK\" do ECF" + kNoMessage);
const QString kCheck = "\n\nVerifique o ECF e tente novamente.";
// A refusal reply for a printer that has paper, with the printer's own message quoted.
QString refusedWith(const QString& reply, const QString& message) {
  return details(reply, kNotDone + kPaper + "\n - Mensagem de erro: " + message);
}
QString heading(int lines) {
  // The first line of a dumped error log. The number counts the lines that follow it, as the
  // refused-step test shows with heading(3) and three lines.
  return QString("ERRO NA IMPRESSAO DE CUPOM FISCAL - %1 Linhas de Log de Erro").arg(lines);
}

// Each case runs one driver call, and its sent commands show the sequence. For the drawer, "22}"
// reads its state and "21}" pulses it. A drawer read as stuck open gets no pulse, and when waiting
// is asked for, the state is read again until the drawer reads closed or cannot be read.
TEST(SwedaIfs7000Driver, SimpleCommands) {
  // The box shown once the wait finds the drawer still open.
  const QString shut = "Gaveta Aberta: Feche a Gaveta e clique OK para continuar...";
  const QString drawerUnread =
      "ERRO :: Status do ECF: Erro ao tentar verificar estado atual da Gaveta do ECF:\n" + kNoReply + kCheck;
  const QString drawerLog = "Gaveta_Aberta_Sweda_IFS7000: ERRO: Erro ao tentar verificar estado atual da Gaveta do ECF";
  auto cancel = [](Driver& d) { return d.Cancela_Cupom_Sweda_IFS7000(); };
  run({
      {"cancel the open coupon", withItem, cancel, true, {sent("05}")}, {}, {}},
      {"nothing to cancel",
       {},
       cancel,
       false,
       {sent("05}")},
       {"ERRO :: Status do ECF: Erro ao tentar Cancelar Último Cupom Fiscal:\n" +
        refusedWith(".-P010000000CANCELAMENTO NAO PERMITIDO}", "CANCELAMENTO NAO PERMITIDO") + kCheck},
       {"Cancela_Cupom_Sweda_IFS7000: ERRO: Erro ao tentar Cancelar Último Cupom Fiscal"}},
      {"reading X", {}, [](Driver& d) { return d.Leitura_X_Sweda_IFS7000(); }, true, {sent("13N}")}, {}, {}},
      {"reading X, no reply",
       fault("Desligada", "1"),
       [](Driver& d) { return d.Leitura_X_Sweda_IFS7000(); },
       false,
       {sent("13N}")},
       {"ERRO :: Estado da Impressora: Erro ao tentar executar Leitura X:" + kNoReply + kCheck},
       {"Leitura_X_Sweda_IFS7000: ERRO: Erro ao tentar executar Leitura X"}},
      {"status",
       {},
       [](Driver& d) { return d.Status_ECF_Sweda_IFS7000(); },
       true,
       {sent("23}")},
       {"Status do ECF: " + details(".+P000000000}", kOk + kPaper + kNoMessage)},
       {}},
      {"drawer, then waited for",
       {},
       [](Driver& d) { return d.Abre_Gaveta_Sweda_IFS7000(true); },
       true,
       {sent("22}"), sent("21}"), sent("22}"), sent("22}")},
       {shut},
       {}},
      {"drawer without waiting",
       {},
       [](Driver& d) { return d.Abre_Gaveta_Sweda_IFS7000(false); },
       true,
       {sent("22}"), sent("21}")},
       {},
       {}},
      {"drawer stuck open: no pulse",
       fault("Gaveta", "presa"),
       [](Driver& d) { return d.Abre_Gaveta_Sweda_IFS7000(false); },
       false,
       {sent("22}")},
       {},
       {}},
      {"printer off: the wait ends when the drawer cannot be read",
       fault("Desligada", "1"),
       [](Driver& d) { return d.Abre_Gaveta_Sweda_IFS7000(true); },
       false,
       {sent("22}"), sent("21}"), sent("22}")},
       {drawerUnread, "ERRO :: Status do ECF: Erro ao tentar Abrir Gaveta acoplada ao ECF:\n" + kNoReply + kCheck,
        drawerUnread},
       {drawerLog, "Abre_Gaveta_Sweda_IFS7000: ERRO: Erro ao tentar Abrir Gaveta acoplada ao ECF", drawerLog}},
  });
}

// A reduction first reads the transaction state with "28}{" and shows it in a Yes/No question.
// Only Yes sends "14N" with the emulator's date as ddmmyyyy, here 15032024. Daylight saving asks
// first, then sends "36S}", which the printer accepts only after a reduction.
TEST(SwedaIfs7000Driver, ReductionZAndDaylightSaving) {
  auto z = [](Driver& d) { return d.Reducao_Z_Sweda_IFS7000(); };
  auto summer = [](Driver& d) { return d.Horario_Verao_Sweda_IFS7000(); };
  auto yes = [](SwedaBench& b) { b.prompt.answers = {ui::Answer::Yes}; };
  const QString question =
      "Atenção: Executar Redução Z ?\n\nStatus de Transação do ECF:\n- REDUÇÃO Z SERÁ ACEITA pois "
      "existe movimento ou data sem movimento\n- Dia não encerrado ou início do dia (Venda "
      "Permitida)";
  const QString reducedToday =
      "Atenção: Executar Redução Z ?\n\nStatus de Transação do ECF:\n- Foi FEITA UMA REDUÇÃO Z HOJE, uma nova redução "
      "poderá acarretar: \n  * Comando recusado com mensagem \"Já fez redução hoje\" ou \"Dia encerrado\"\n  * "
      "Emissão da Redução Z, não sendo mais possível realizar vendas no dia de hoje\n- Dia Encerrado";
  run({
      {"answered No", {}, z, false, {sent("28}{")}, {question}, {}},
      {"answered Yes: today's date", yes, z, true, {sent("28}{"), sent("14N15032024}{")}, {question}, {}},
      {"a reduction already made today",
       [](SwedaBench& b) {
         // The arranged reduction takes the first Yes, so the tested call meets the "already
         // reduced today" text and gets No.
         b.prompt.answers = {ui::Answer::Yes, ui::Answer::No};
         b.driver.Reducao_Z_Sweda_IFS7000();
       },
       z,
       false,
       {sent("28}{")},
       {reducedToday},
       {}},
      {"state unreadable",
       fault("Desligada", "1"),
       z,
       false,
       {sent("28}{")},
       {"ERRO :: Estado da Impressora: Erro ao tentar retornar informações sobre estado da Redução Z do ECF:" +
        kNoReply + kCheck},
       {"Reducao_Z_Sweda_IFS7000: ERRO: Erro ao tentar retornar informações sobre estado da Redução Z do ECF"}},
      {"daylight saving on, refused without a reduction",
       yes,
       summer,
       false,
       {sent("28}"), sent("36S}")},
       {"Atenção: Horário de Verão DESATIVADO, Ativar Horário de Verão no ECF?",
        "ERRO :: Status do ECF: Erro ao tentar Ativar Horário de Verão do ECF:\n" +
            refusedWith(".-P010000000COMANDO NAO EXECUTADO}", "COMANDO NAO EXECUTADO") + kCheck},
       {"Horario_Verao_Sweda_IFS7000: ERRO: Erro ao tentar Ativar Horário de Verão do ECF"}},
      {"daylight saving on after a reduction",
       [](SwedaBench& b) {
         // One Yes for the arranged reduction and one for the daylight-saving question of the
         // tested call.
         b.prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
         b.driver.Reducao_Z_Sweda_IFS7000();
       },
       summer,
       true,
       {sent("28}"), sent("36S}")},
       {"Atenção: Horário de Verão DESATIVADO, Ativar Horário de Verão no ECF?"},
       {}},
  });
}

// Field widths of the coupon commands. The CGC/CPF is cut to 20 characters, "12.345.678/0001-95
// A". A 16-digit item code is cut to 13, a short description is padded to 24 and the tax code to
// 3. The discount "79" goes out as 12 digits after 10 spaces and "N", and payment form "1" with
// 5,79 becomes "01" + "000000000579".
TEST(SwedaIfs7000Driver, CouponCommandsAndTheirFields) {
  auto sell = [](SwedaItem item) { return [=](Driver& d) { return d.Vende_Item_Sweda_IFS7000(item); }; };
  SwedaItem shortOne{"7891234567890123", "2,000", "12,500", "25,00", "Agua", "I"};
  SwedaItem heavy = kFuel;
  heavy.quantidade = "1000,000";
  run({
      {"open a walk-in sale",
       {},
       [](Driver& d) { return d.Abre_Cupom_Sweda_IFS7000("0"); },
       true,
       {sent("170}")},
       {},
       {},
       {250}},
      {"open with a CGC/CPF of 20 at most",
       {},
       [](Driver& d) { return d.Abre_Cupom_Sweda_IFS7000("12.345.678/0001-95 ABCDEF"); },
       true,
       {sent("1712.345.678/0001-95 A}")},
       {},
       {},
       {250}},
      {"item: 13, 7, 9, 12, 24 and 3", opened, sell(kFuel), true, {kFuelItem}, {}, {}, {250}},
      {"item: code cut, description and tax filled",
       opened,
       sell(shortOne),
       true,
       {sent("01"
             "7891234567890"
             "0020000"
             "000012500"
             "000000002500" +
             QString("Agua").leftJustified(24) + "I  }")},
       {},
       {},
       {250}},
      {"a quantity that does not fit is not sent: the coupon is cancelled",
       opened,
       sell(heavy),
       false,
       {sent("05}")},
       {"Atenção: Quantidade maior que a aceita pelo ECF: 1000,000\nVerifique!"},
       {"Vende_Item_Sweda_IFS7000: Quantidade maior que a aceita pelo ECF: 1000,000", heading(1),
        "Abertura de Cupom - Sweda IFS7000 - *CGC_CPF: 0"}},
      {"discount",
       withItem,
       [](Driver& d) { return d.Desconto_Cupom_Sweda_IFS7000("79"); },
       true,
       {sent("03" + QString(10, u' ') + "000000000079N}")},
       {},
       {}},
      {"closing: a brace in a text cannot end the command",
       [](SwedaBench& b) {
         // Closing needs a totalized coupon, so the case totalizes 5,79 with form "1" during
         // arranging.
         withItem(b);
         ASSERT_TRUE(b.driver.Totaliza_Cupom_Sweda_IFS7000("1", "579"));
       },
       [](Driver& d) {
         // From the expected command: the brace in "Maria}" is sent as a space, the empty and
         // blank-only lines are left out, and each kept line is padded to 40 after a "0".
         return d.Fecha_Cupom_Sweda_IFS7000({"Maria}", "", "  ", "", "", "Obrigado"});
       },
       true,
       {sent("12NN0" + QString("Nome: Maria ").leftJustified(40) + "0" + QString("Obrigado").leftJustified(40) + "0" +
             kCreditLine + "}")},
       {},
       {}},
      {"totalize",
       withItem,
       [](Driver& d) { return d.Totaliza_Cupom_Sweda_IFS7000("1", "579"); },
       true,
       {sent("1001000000000579}")},
       {},
       {}},
  });
}

// For each kind of bad reply (a refusal, an empty reply, a truncated one), a refused item sends
// its command once and then the cancellation "05}". It shows one box, dumps the coupon's log (the
// opening and both item lines, the earlier good item and the refused one), waits for nothing, and
// leaves no coupon open.
TEST(SwedaIfs7000Driver, ARefusedStepDumpsTheLogAndCancelsTheCoupon) {
  const QString opening = "Abertura de Cupom - Sweda IFS7000 - *CGC_CPF: 0";
  const QString itemLine =
      "Vende Item - Sweda IFS7000 - *Código: 1             *Qnt: 0010000 *Valor_Und: 000005799 *Sub_Total: "
      "000000000579 *Descrição: Gasolina Comum Aditivada *Aliquota: T01";
  for (const auto& [fault, reply] : std::vector<std::pair<const char*, QString>>{
           {"EnviaComando", refusedWith(".-P110000001COMANDO NAO EXECUTADO}", "COMANDO NAO EXECUTADO")},
           {"EnviaComando:vazia", kNoReply},
           {"EnviaComando:truncada", details(".+P1", "\n - Erro ao Ler variável de \"OK\" do ECF" + kNoMessage)}}) {
    SCOPED_TRACE(fault);
    SwedaBench bench;
    withItem(bench);
    bench.faults.set("Recusar", fault);
    bench.observeFromHere();
    EXPECT_FALSE(bench.driver.Vende_Item_Sweda_IFS7000(kFuel));
    EXPECT_EQ(bench.calls, (QStringList{kFuelItem, sent("05}")}));
    EXPECT_EQ(bench.boxes(), (QStringList{"ERRO :: Status do ECF: Erro ao tentar Enviar Item para Cupom Fiscal:\n" +
                                          reply + "\n\nVerifique o ECF e tente novamente"}));
    EXPECT_EQ(bench.logLines(), (QStringList{heading(3), opening, itemLine, itemLine}));
    EXPECT_TRUE(bench.sleeper.waits.empty());
    EXPECT_FALSE(bench.memory().openCoupon);  // cancelled
  }
}

// The two faults refuse two sends in turn, and each refusal asks the cashier whether to retry. Two
// Yes answers give three sends and a success, with a log dump per refusal. With no answers queued
// the prompt answers No, so a paper-out refusal is sent once and fails.
TEST(SwedaIfs7000Driver, ARefusedOpeningIsTriedAgainWhileTheCashierSaysYes) {
  SwedaBench bench;
  bench.observeFromHere();
  bench.faults.set("Recusar", "EnviaComando:vazia,EnviaComando");
  bench.prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
  EXPECT_TRUE(bench.driver.Abre_Cupom_Sweda_IFS7000("0"));
  EXPECT_EQ(bench.calls, (QStringList{sent("170}"), sent("170}"), sent("170}")}));
  ASSERT_EQ(bench.prompt.boxes.size(), 2u);
  EXPECT_EQ(bench.prompt.boxes[0].text, "Erro ao tentar Abrir Cupom Fiscal:\n" + kNoReply +
                                            "\n\nVerifique o ECF.\nDeseja tentar imprimir Cupom Fiscal novamente?");
  EXPECT_EQ(bench.logLines().count(heading(1)), 2);

  SwedaBench refused;
  refused.observeFromHere();
  refused.faults.set("Papel", "fim");
  EXPECT_FALSE(refused.driver.Abre_Cupom_Sweda_IFS7000("0"));  // No, the default
  EXPECT_EQ(refused.calls, (QStringList{sent("170}")}));
}

// The same coupon, printed by the FI II and by the Sweda driver, reads alike.
TEST(SwedaIfs7000Driver, PrintsTheCouponTheFi2DriverPrints) {
  // The FI II driver takes the discount and the amount paid in its closing call, while the Sweda
  // driver takes them as separate discount and totalize steps. Both must reach the same total,
  // 57,99 + 5,00 − 0,79 = 62,20, and the same day and grand totals.
  Fi2Bench fi2;
  fi2.printSampleCoupon();
  ecf::FiscalMemory afterFi2 = fi2.memory();
  std::string fi2Printout = fi2.printoutOfAnyModel();

  SwedaBench sweda;
  ASSERT_TRUE(sweda.driver.Abre_Cupom_Sweda_IFS7000("0"));
  ASSERT_TRUE(sweda.driver.Vende_Item_Sweda_IFS7000({"1", "10,000", "5,799", "57,99", "Gasolina Comum", "T01"}));
  ASSERT_TRUE(sweda.driver.Vende_Item_Sweda_IFS7000({"9", "2,000", "2,500", "5,00", "Agua", "I"}));
  ASSERT_TRUE(sweda.driver.Desconto_Cupom_Sweda_IFS7000("79"));
  ASSERT_TRUE(sweda.driver.Totaliza_Cupom_Sweda_IFS7000("1", "6220"));
  ASSERT_TRUE(sweda.driver.Fecha_Cupom_Sweda_IFS7000({"Maria", "Rua A, 10", "", "Centro", "Jose", "Volte sempre"}));

  EXPECT_EQ(sweda.printoutOfAnyModel(), fi2Printout);
  ecf::FiscalMemory m = sweda.memory();
  EXPECT_EQ(m.dayTotals, afterFi2.dayTotals);
  EXPECT_EQ(m.grandTotal, afterFi2.grandTotal);
  EXPECT_EQ(m.lastCoupon->total, ecf::Money{6220});
}

// Every customer line, the seller and the longest promotional message the
// settings hold still fit the printer's 8 lines under the coupon: the
// message is cut to the lines left, and the coupon closes at once.
TEST(SwedaIfs7000Driver, AClosingWithEveryLineAndALongMessageFitsThePrintersLines) {
  const QString words = "Abasteca aqui e ganhe pontos no programa de fidelidade do posto, valido ate o fim do mes";
  // The message is tried once and then repeated four times. The assertions require that the
  // closing shows no box, closes the coupon, and still prints the credit line and the start of the
  // message.
  for (const QString& message : {words, (words + " ").repeated(4).trimmed()}) {
    SCOPED_TRACE(message.size());
    SwedaBench sweda;
    withItem(sweda);
    ASSERT_TRUE(sweda.driver.Totaliza_Cupom_Sweda_IFS7000("1", "579"));
    sweda.observeFromHere();
    EXPECT_TRUE(
        sweda.driver.Fecha_Cupom_Sweda_IFS7000({"Maria", "Rua A, 10", "Perto da praca", "Centro", "Jose", message}));
    EXPECT_TRUE(sweda.boxes().isEmpty()) << sweda.boxes().join("\n").toStdString();
    EXPECT_FALSE(sweda.memory().openCoupon.has_value());
    EXPECT_TRUE(sweda.printout().contains(kCreditLine));
    EXPECT_TRUE(sweda.printout().contains("Abasteca aqui e ganhe pontos no"));
  }
}

// The state block's texts, read from the printer's own state reply.
TEST(SwedaIfs7000Driver, TheStateBlockTexts) {
  SwedaBench bench;
  withItem(bench);
  // Receiving 3,00 on a 5,79 coupon leaves 2,79 to receive, which the state block below reports.
  ASSERT_TRUE(bench.driver.Totaliza_Cupom_Sweda_IFS7000("1", "300"));
  ASSERT_TRUE(bench.driver.Status_Transacao_Sweda_IFS7000());
  QString reply = bench.driver.lastReply();
  EXPECT_EQ(bench.prompt.boxes.back().title, "Status de Transação do ECF");
  EXPECT_EQ(bench.prompt.boxes.back().text,
            "Retorno do ECF: \n" + reply +
                "\n\nStatus de Transação do ECF: \n- Quantidade de Itens lançados com sucesso: 001\n- Nº do ECF: "
                "001\n- Último comando executado pelo ECF: 10\n- Transação Pendente\n- Modo de Operação: \"Vendas\"\n- "
                "REDUÇÃO SERÁ ACEITA pois existe movimento ou data sem movimento\n- Dia não encerrado ou início do dia "
                "(Venda Permitida)\n- Data atual do ECF: 15/03/24\n- Hora atual do ECF: 09:00\n- Total Líquido das "
                "vendas: 0,00\n- Total Líquido mais descontos: 0,00\n- Soma registrada em recebimentos: 3,00\n- Total "
                "a receber até o momento (Valor do Cupom - Valor já recebido): 2,79\n- Não há Erro\n- Mensagens de "
                "Erro retornadas sobre a forma não abreviada\n- ECF não aguarda confirmação após a troca de papel\n- "
                "Horário de Verão DESATIVADO\n- Leitura X Não Efetuada\n- Modo Fiscal Ativado");

  // Texts of values no printer of ours sends.
  QString odd = reply;
  // Overwrites fixed positions of the real reply with values the emulator does not send, so that
  // each item's fallback text is reached.
  odd.replace(9, 10, "ELEIT. MF ");
  odd[45] = u'@';
  odd[56] = u'?';
  odd.replace(21, 12, "12345678901x");
  struct Case {
    int item;
    QString text;
  };
  for (const auto& c : std::vector<Case>{
           {1, "\n- Erro no Comando Informado pela aplicação"},
           {2, "\n- Modo de Operação: \"Leitura da Memória Fiscal\""},
           {7, "\n- Há Erro, Mensagem de Erro: " + odd.mid(57, 35)},
           {10, "\n- Erro ao Ler variável de \"VERAO\" do ECF"},
           {5, "\n- Total Líquido das vendas: 12345678901x"},
           {20, ""},
       }) {
    SCOPED_TRACE(c.item);
    // With a last argument of 1 the item's full line is returned; with 0 only its bare value, as
    // the "LEIT. MF" check shows. An item with no text, such as 20, gives an empty string, and an
    // empty reply gives the read-error line.
    EXPECT_EQ(Driver::Status_Variaveis_Sweda_IFS7000(odd, c.item, 1), c.text);
  }
  EXPECT_EQ(Driver::Status_Variaveis_Sweda_IFS7000(odd, 2, 0), "LEIT. MF");
  EXPECT_EQ(Driver::Status_Variaveis_Sweda_IFS7000("", 19, 1), "\n- Erro ao Ler variável de \"PROG\" do ECF");
}

// Field 1 is the sign, fields 2 to 4 are the digits after "P", and field 5 is the message up to
// "}". A missing digit reads as -1. In ".+P016000000}", field 4 is 6, which decodes to the
// reception time-out text, and field -1 gives the whole details block.
TEST(SwedaIfs7000Driver, ReplyFields) {
  struct Case {
    QString reply;
    QStringList raw;  // fields 1 to 5
  };
  for (const auto& c : std::vector<Case>{
           {".+P105000123CUPOM ABERTO}", {"+", "1", "0", "5", "CUPOM ABERTO"}},
           {".+    MENSAGEM}", {"+", "-1", "-1", "-1", "MENSAGEM"}},  // no "P": no digits, the message from 7
           {".-", {"-", "-1", "-1", "-1", ""}},
           {"", {"", "-1", "-1", "-1", ""}},
       }) {
    SCOPED_TRACE(c.reply.toStdString());
    QStringList raw;
    for (int field = 1; field <= 5; ++field) raw << Driver::Retorno_Sweda_IFS7000(c.reply, field, 0);
    EXPECT_EQ(raw, c.raw);
  }
  EXPECT_EQ(Driver::Retorno_Sweda_IFS7000(".+    MENSAGEM}", -1, 1),
            details(".+    MENSAGEM}", kOk + "\n - Mensagem de erro: MENSAGEM"));
  EXPECT_EQ(Driver::Retorno_Sweda_IFS7000(".+    X}", 4, 1), "\n - Variável \"STATUS\" não retornada pelo ECF");
  EXPECT_EQ(Driver::Retorno_Sweda_IFS7000(".+P016000000}", 4, 1), "\n - Time-Out de recepção do Impressor do ECF");
}

}  // namespace
