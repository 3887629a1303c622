/*
 * Checks the GP-2000 driver in three ways: how describeGp2000Answer turns a printer answer into
 * text, what one cancellation returns and shows under several printer and port conditions, and how
 * a port that appears after a failed start is opened at cancel time. Each cancellation case
 * arranges its own bench first, then observes boxes and log lines, then initializes and cancels.
 */
#include "ilha/printer/general_gp2000_driver.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "ilha/printer/tests/gp2000_bench.h"

using namespace vexo;
using namespace vexo::ilha;
using vexo::ilha::testing::Gp2000Bench;
using vexo::sim::LinkFault;

namespace {

// kBoxStart and kBoxEnd wrap the reason in each refusal box, and kLogStart begins the audit-log
// line that matches it.
const QString kBoxStart = "ERRO :: Estado da Impressora: Erro ao tentar Cancelar Último Cupom Fiscal:\n";
const QString kBoxEnd = "\n\nVerifique o ECF e tente novamente.";
const QString kLogStart = "Cancela_Cupom_General_GP2000: Erro ao tentar Cancelar Último Cupom Fiscal:";

// With kind 0, the text is replaced by a rendering of the answer. Mode -1 gives the sign, the
// first byte as 8 bits and the second in decimal: {true, 0x00, 65} gives "+" + "00000000" + "65".
// Mode 1 gives only the sign, mode 2 only the bits and mode 3 only the decimal. Kind 1 appends
// reason lines to the text, and with mode 4, or mode -1 with kind 1, the text is left as it was.
TEST(GeneralGp2000Answer, DescribesModesAndKinds) {
  struct Case {
    Gp2000Answer answer;
    int mode, kind;
    QString before, after;
  } cases[] = {
      {{true, 0x00, 65}, -1, 0, "x", "+0000000065"},
      {{false, 0xA5, 0x2C}, -1, 0, "x", "-1010010144"},
      {{false, 0xA5, 0x2C}, 1, 0, "x", "-"},
      {{true, 0xA5, 0x2C}, 2, 0, "x", "10100101"},
      {{true, 0xA5, 0x2C}, 3, 0, "x", "44"},
      {{true, 0xA5, 0x2C}, 4, 0, "x", "x"},
      {{true, 0, 0}, 1, 1, "x", "x\n - Último Comando executado com sucesso"},
      {{false, 0, 0}, 1, 1, "x", "x\n - Último Comando não executado\n - Dados incorretos no pacote de dados"},
      {{true, 0, 0x2C}, 3, 1, "x", "x\n - Erro de cupom aberto"},
      {{true, 0, 0x25}, 3, 1, "x", "x\n - Erro desconhecido retornado pelo ECF."},
      {{true, 0, 0xA0}, 3, 1, "", "\n - Outros erros não relatados anteriormente"},
      {{true, 0, 0x2C}, -1, 1, "x", "x"},
  };
  for (const auto& c : cases) {
    QString text = c.before;
    describeGp2000Answer(c.answer, c.mode, c.kind, text);
    EXPECT_EQ(text, c.after) << c.mode << " " << c.kind;
  }
}

// One cancellation on a fresh bench: what is arranged, the result, the
// boxes and the audit-log lines.
struct CancelCase {
  const char* name;
  std::function<void(Gp2000Bench&)> arrange;
  // The bench's Fiscom32.ini maps COM1 to the emulator and COM2 to a path that does not exist, so
  // port 2 also yields the box and log line from a failed start.
  int port;
  bool result;
  QStringList boxes, logs;
};

TEST(GeneralGp2000Driver, CancelsTheLastCouponOrSaysWhy) {
  const CancelCase cases[] = {
      {"accepted", [](Gp2000Bench& b) { b.sellCoupon(); }, 1, true, {}, {}},
      {"nothing to cancel",
       {},
       1,
       false,
       {kBoxStart + " - Comando já executado ou proibido" + kBoxEnd},
       {kLogStart + " - Comando já executado ou proibido (Retorno +0000000047)"}},
      {"paper out",
       [](Gp2000Bench& b) { b.sellCoupon(), b.memory().faults().set("Papel", "fim"); },
       1,
       false,
       {kBoxStart + " - Falta de papel" + kBoxEnd},
       {kLogStart + " - Falta de papel (Retorno +10000000120)"}},
      {"no acknowledgement",
       [](Gp2000Bench& b) { b.printer.inject(LinkFault::silence()); },
       1,
       false,
       {kBoxStart + " - Erro de Timeout (Desconectado ou Desligado)" + kBoxEnd},
       {kLogStart + " - Erro de Timeout (Desconectado ou Desligado)"}},
      {"a status byte missing",
       [](Gp2000Bench& b) { b.printer.inject(LinkFault::missingStatusByte()); },
       1,
       false,
       {kBoxStart + " - Último Comando não executado\n - Dados incorretos no pacote de dados" + kBoxEnd},
       {kLogStart + " - Último Comando não executado - Dados incorretos no pacote de dados (Retorno -000000000)"}},
      {"no port",
       {},
       2,
       false,
       {"Atenção: Não foi possível abrir a porta COM2 do ECF.\nVerifique a configuração da porta e se o ECF está "
        "conectado.",
        kBoxStart + " - Porta COM2 do ECF não está aberta" + kBoxEnd},
       {"Inicializa_General_GP2000: Não foi possível abrir a porta COM2 do ECF.",
        kLogStart + " - Porta COM2 do ECF não está aberta"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gp2000Bench bench;
    // Arranging happens before observeFromHere so that its own boxes and log lines are not
    // counted, and before the driver is built so that the driver meets the arranged state.
    if (c.arrange) c.arrange(bench);
    bench.base.observeFromHere();
    GeneralGp2000Driver driver(c.port);
    // Only COM1 can be opened, so initialization succeeds only for port 1, yet cancellation is
    // still attempted on port 2.
    EXPECT_EQ(driver.Inicializa_General_GP2000(), c.port == 1);
    EXPECT_EQ(driver.Cancela_Cupom_General_GP2000(), c.result);
    EXPECT_EQ(bench.base.boxes(), c.boxes);
    EXPECT_EQ(bench.base.logLines(), c.logs);
  }
}

// The driver starts on a COM2 that cannot be opened. Cancelling after COM2 is remapped must open
// the port then, send exactly one command, print the cancellation, and leave nothing in the
// driver's command log.
TEST(GeneralGp2000Driver, TheCancellationShowsInThePrintoutAndOpensALatePort) {
  Gp2000Bench bench;
  bench.sellCoupon();
  GeneralGp2000Driver driver(2);  // COM2 is not there at the start...
  EXPECT_FALSE(driver.Inicializa_General_GP2000());
  // This rewrite replaces the whole file, so only COM2 is mapped now, and it points at the
  // emulator.
  std::ofstream(bench.base.dir.path() / "Fiscom32.ini") << "[Portas]\nCOM2=" << bench.printer.portPath() << "\n";
  EXPECT_TRUE(driver.Cancela_Cupom_General_GP2000());  // ...and is when the cashier cancels
  EXPECT_EQ(bench.printer.commands(), std::vector<std::string>{"2A"});
  QFile printout(bench.memory().printoutPath());
  ASSERT_TRUE(printout.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(printout.readAll()).contains("CANCELAMENTO DE CUPOM FISCAL"));
  EXPECT_TRUE(driver.commandLog().lines().isEmpty());
}

}  // namespace
