/*
 * Tests the sweda emulation, where a command is text sent after ESC and "." and the reply is text
 * that starts with ".", then "+" on success or "-" on failure, a status field, a 6-digit counter,
 * a message on failure, and a closing "}". Every command in a test reaches the printer returned by
 * sweda::printer(), so the cases build on each other: coupons are opened, sold into, paid, closed,
 * read and reduced. Command 28 returns a state block at fixed positions, faults come through
 * FaultControl, and the manual clock fixes the time that the block shows.
 */
#include "platform/ecf/sersweda.h"

#include <gtest/gtest.h>

#include "base/testing/manual_clock.h"
#include "platform/os/testing/scratch_program_dir.h"

using namespace vexo::ecf;
using vexo::testing::ManualClock;
using vexo::testing::ScratchProgramDir;

namespace {

// Prefixes ESC and "." and reads the reply as Latin-1 for comparison.
QString send(const QString& text) { return QString::fromLatin1(sweda::reply("\x1b." + text.toLatin1())); }

// A sale with every field at its fixed width: the code padded to 13, a 7-digit quantity, 9- and
// 12-digit values, a description padded to 24, the tax code T01, and "}". Cutting off the later
// fields makes the command invalid.
const QString kItem = "01" + QString("1").leftJustified(13) + "0020000" + "000005000" + "000000001000" +
                      QString("Gasolina").leftJustified(24) + "T01}";

class SerSwedaTest : public ::testing::Test {
 protected:
  ScratchProgramDir dir;
  ManualClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 30))};
  FaultControl faults = sweda::printer().faults();
  // Each test needs AbrePorta to succeed first; under the "AbrePorta" fault the same call returns
  // 0.
  void SetUp() override { ASSERT_EQ(AbrePorta(1, 5), 1); }
  FiscalMemory memory() { return sweda::printer().memory().value(); }
};

TEST_F(SerSwedaTest, RepliesAndRefusals) {
  struct Case {
    QString command, reply;
  };
  // In order: the digit after "P" is 1 while a coupon is open and 0 once command 12 closes it; the
  // counter at the end goes from 1 to 2 after the reading 13N and to 3 after the reduction 14; 22
  // reports a last digit that changes from 1 to 0 after 21; a date with day 31 of month 02 is
  // invalid; and 36S is accepted only once, after the reduction.
  const Case cases[] = {
      {"1712345678909}", ".+P100000001}"},
      {"17}", ".-P110000001CUPOM ABERTO}"},
      {kItem, ".+P100000001}"},
      {"01" + QString("1").leftJustified(13) + "0020000}", ".-P110000001COMANDO INVALIDO}"},  // fields short
      {QString(kItem).replace("T01", "T09"), ".-P110000001ALIQUOTA NAO PROGRAMADA}"},
      {"03" + QString(10, u' ') + "000000000100N}", ".+P100000001}"},
      {"03" + QString(9, u' ') + "0000000000100N}", ".-P110000001COMANDO INVALIDO}"},
      {"1005000000000100}", ".-P110000001VALOR INVALIDO}"},  // no payment form 05
      {"1001000000000500}", ".+P100000001}"},
      {"12NN0Obrigado}", ".-P110000001COMANDO NAO EXECUTADO}"},  // 9,00 still to pay
      {"1002000000000400}", ".+P100000001}"},
      {"12NN" + QString("Obrigado") + "}", ".-P110000001COMANDO INVALIDO}"},  // a line without its "0"
      {"12NN0Obrigado0..:: credito ::..}", ".+P000000001}"},
      {"13N}", ".+P000000002}"},
      {"13}", ".-P010000002COMANDO INVALIDO}"},
      {"22}", ".+P0000000021}"},
      {"21}", ".+P000000002}"},
      {"22}", ".+P0000000020}"},
      {"36S}", ".-P010000002COMANDO NAO EXECUTADO}"},  // only after a reduction Z
      {"14N15032024}{", ".+P000000003}"},
      {"14N31022024}{", ".-P010000003COMANDO INVALIDO}"},
      {"36S}", ".+P000000003}"},
      {"36S}", ".-P010000003COMANDO NAO EXECUTADO}"},  // on already
      {"99}", ".-P010000003COMANDO INVALIDO}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command.toStdString());
    EXPECT_EQ(send(c.command).toStdString(), c.reply.toStdString());
  }
  // The reduction keeps the gross 1000 of the sale, before the discount given in the coupon.
  EXPECT_EQ(memory().lastReduction->gross, Money{1000});  // before the discount
  EXPECT_TRUE(memory().daylightSaving);
}

// The state block at its positions (from 1).
TEST_F(SerSwedaTest, TheStateBlock) {
  // Opens a coupon, sells 1000, pays 400, then sends the invalid 99, so the block below shows an
  // open coupon and a failed last command.
  ASSERT_EQ(send("170}").mid(1, 1), "+");
  ASSERT_EQ(send(kItem).mid(1, 1), "+");
  ASSERT_EQ(send("1001000000000400}").mid(1, 1), "+");
  ASSERT_EQ(send("99}").mid(1, 1), "-");
  // 146 characters: the state block followed by the serial number and the closing "}".
  QString r = send("28}");
  ASSERT_EQ(r.size(), 146);  // the block, then the serial number
  // Takes positions counted from 1, as the block's layout is written, and converts them for mid.
  auto at = [&](int position, int length) { return r.mid(position - 1, length).toStdString(); };
  EXPECT_EQ(at(1, 6), ".+    ");
  EXPECT_EQ(at(7, 3), "001");
  EXPECT_EQ(at(10, 1), "E");  // the last command failed
  EXPECT_EQ(at(11, 8), " VENDAS ");
  EXPECT_EQ(at(19, 2), "10");
  EXPECT_EQ(at(21, 1), "N");
  EXPECT_EQ(at(22, 12), "000000000000");
  EXPECT_EQ(at(46, 1), "@");
  EXPECT_EQ(at(47, 10), "1503240930");
  EXPECT_EQ(at(57, 1), "N");
  EXPECT_EQ(at(58, 35), QString("COMANDO INVALIDO").leftJustified(35).toStdString());
  EXPECT_EQ(at(93, 3), "001");
  // The sale's 1000 less the 400 paid leaves 600 at position 98, with the 400 paid at 110.
  EXPECT_EQ(at(98, 12), "000000000600");
  EXPECT_EQ(at(110, 12), "000000000400");
  EXPECT_EQ(at(122, 4), "NNN0");
  EXPECT_EQ(at(126, 21), "EMU00000000000000001}");

  // Pays the remaining 600, closes the coupon and prints reading X, so the next block shows the
  // new counter and the totals of 1000.
  ASSERT_EQ(send("1001000000000600}").mid(1, 1), "+");
  ASSERT_EQ(send("12NN0..:: x ::..}").mid(1, 1), "+");
  ASSERT_EQ(send("13N}").mid(1, 1), "+");
  r = send("28}{");
  EXPECT_EQ(at(7, 14),
            "000C"
            "LEIT. X "
            "13");
  EXPECT_EQ(at(22, 25), "000000001000000000001000!");
  EXPECT_EQ(at(122, 2), "SN");
  ASSERT_EQ(send("14N15032024}{").mid(1, 1), "+");
  r = send("28}");
  EXPECT_EQ(at(11, 11), "REDUCAO 14S");
  EXPECT_EQ(at(123, 1), "S");
  // Opening a coupon on the next day and then moving one more day leaves a day without its
  // reduction, marked "F" at positions 21 and 123.
  clock.moment = clock.moment.addDays(1);
  ASSERT_EQ(send("170}").mid(1, 1), "+");
  clock.moment = clock.moment.addDays(1);
  r = send("28}");
  EXPECT_EQ(at(21, 1), "F");  // yesterday waits for its reduction
  EXPECT_EQ(at(123, 1), "F");
}

TEST_F(SerSwedaTest, FaultsAndTheReplyBuffer) {
  char buffer[256];
  // The three entries are used one per call, in order: the first empties the reply, the second
  // cuts it to 4 characters, the third refuses the command, and none of the three prints.
  faults.set("Recusar", "EnviaComando:vazia,EnviaComando:truncada,EnviaComando");
  EXPECT_EQ(EnviaComando("\x1b.13N}", buffer), 0);
  // The first byte of the buffer holds the reply's length and the reply follows it, so an empty
  // reply leaves 0 there.
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(EnviaComando("\x1b.13N}", buffer), 4);
  EXPECT_EQ(QByteArray(buffer + 1, buffer[0]), ".+P0");
  EXPECT_EQ(send("13N}"), ".-P010000000COMANDO NAO EXECUTADO}");
  EXPECT_EQ(memory().coo, 0);  // none of the three printed
  faults.set("Papel", "pouco");
  // Low paper still runs the command and only changes the status digits; paper at its end fails
  // with its own message.
  EXPECT_EQ(send("13N}"), ".+P005000001}");
  faults.set("Papel", "fim");
  EXPECT_EQ(send("13N}"), ".-P015000001FIM DE PAPEL}");
  faults.set("Desligada", "1");
  // A switched-off printer makes EnviaComando return 0, and the "AbrePorta" fault makes AbrePorta
  // refuse port 1 and port 0 alike.
  EXPECT_EQ(EnviaComando("\x1b.13N}", buffer), 0);
  faults.set("Recusar", "AbrePorta");
  EXPECT_EQ(AbrePorta(1, 5), 0);
  EXPECT_EQ(AbrePorta(0, 5), 0);
}

}  // namespace
