/*
 * Tests the mp20 command interface of the emulated printer: SetUp opens a port, each command
 * travels as pipe-separated fields between two ESC bytes through formataTX, and the tests check
 * its numeric result, lastResult and the fiscal memory afterwards. Within a test every command
 * reaches the printer returned by mp20::printer(), so the order of the cases matters: earlier ones
 * open a coupon, sell, discount and pay, and later ones depend on that state. Faults are switched
 * on through the printer's FaultControl, and the manual clock holds the time fixed.
 */
#include "platform/ecf/mp20fi32.h"

#include <gtest/gtest.h>

#include "base/testing/manual_clock.h"
#include "platform/os/testing/scratch_program_dir.h"

using namespace vexo::ecf;
using vexo::testing::ManualClock;
using vexo::testing::ScratchProgramDir;

namespace {

// Puts the fields between two ESC bytes, the framing formataTX accepts; the same text without it
// is malformed.
QByteArray esc(const QByteArray& fields) { return "\x1b" + fields + "\x1b"; }
// Returns formataTX's number, so tests compare it with kExecuted, kRefused, kMalformed or
// kNoAnswer.
int send(const QByteArray& fields) { return mp20::formataTX(esc(fields)); }

// Padded with spaces to exactly 29 characters; a shorter description is malformed.
const QByteArray kDescription = "Gasolina                     ";  // 29
// A complete sale: a 2-digit tax code, a 7-digit quantity and a value of at most 8 digits, each
// field closed by "|". PercentagesAndAnEmptyCouponCancelled shows it adds 579 to the coupon.
const QByteArray kFuel = "|9|1|" + kDescription + "|01|0010000|5799|0000|";

class Mp20Fi32Test : public ::testing::Test {
 protected:
  ScratchProgramDir dir;
  ManualClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 0))};
  // Faults set through this handle change how the printer answers the calls that follow.
  FaultControl faults = mp20::printer().faults();

  // Every test needs an open port: once the port is closed, a command gets kNoAnswer.
  void SetUp() override { ASSERT_EQ(mp20::iniPortaStr("COM1"), 1); }
  // The result is ignored because a test may already have left the port closed or unable to close.
  void TearDown() override { mp20::fechaPorta(); }
  FiscalMemory memory() { return mp20::printer().memory().value(); }
};

// The command texts are fixed: anything else is refused as malformed, and
// the printer's own refusals are told apart.
TEST_F(Mp20Fi32Test, RefusesMalformedCommands) {
  // A raw command and the result that both formataTX and lastResult must give for it.
  struct Case {
    QByteArray command;
    int result;
  };
  // The cases run in order on one printer: a sale of 579, a discount of 79 (a discount of 579, the
  // whole subtotal, is refused), payments of 400 and 100, then the closing, so the coupon ends at
  // 500.
  const Case cases[] = {
      {esc("|0|"), mp20::kExecuted},
      {esc("|0|"), mp20::kRefused},  // a coupon is open
      {esc(kFuel), mp20::kExecuted},
      {"|9|1|" + kDescription + "|01|0010000|5799|0000|", mp20::kMalformed},                    // no ESC
      {esc("|9|1|Gasolina|01|0010000|5799|0000|"), mp20::kMalformed},                           // description not 29
      {esc("|9|1|" + kDescription + "|1|0010000|5799|0000|"), mp20::kMalformed},                // tax not 2
      {esc("|9|1|" + kDescription + "|01|10000|5799|0000|"), mp20::kMalformed},                 // quantity not 7
      {esc("|9|1|" + kDescription + "|01|0010000|123456789|0000|"), mp20::kMalformed},          // value over 8
      {esc("|9|1|" + kDescription + "|01|0010000|5,79|0000|"), mp20::kMalformed},               // not digits
      {esc("|9|1|" + kDescription + "|01|0010000|5799|0000"), mp20::kMalformed},                // no last "|"
      {esc("|9|1|" + kDescription + "|09|0010000|5799|0000|"), mp20::kRefused},                 // no such rate
      {esc("|9|12345678901234|" + kDescription + "|01|0010000|5799|0000|"), mp20::kMalformed},  // code over 13
      {esc("|32|x|0079|"), mp20::kMalformed},
      {esc("|32|D|12345|"), mp20::kMalformed},  // a percentage takes 4 digits
      {esc("|32|d|123456789012345|"), mp20::kMalformed},
      {esc("|32|d|0579|"), mp20::kRefused},  // the whole subtotal
      {esc("|32|d|0079|"), mp20::kExecuted},
      {esc("|9|2|" + kDescription + "|01|0010000|5799|0000|"), mp20::kRefused},  // the subtotal is struck
      {esc("|34|Obrigado|"), mp20::kRefused},                                    // not paid yet
      {esc("|33|Dinheiro|0400|"), mp20::kExecuted},
      {esc("|33|Um nome de pagamento longo|0100|"), mp20::kMalformed},  // over 22
      {esc("|33|Cheque|0100|"), mp20::kExecuted},
      {esc("|06|"), mp20::kRefused},  // a coupon is open
      {esc("|6|"), mp20::kMalformed},
      {esc("|34|Obrigado|"), mp20::kExecuted},
      {esc("|22|@|"), mp20::kExecuted},
      {esc("|22|"), mp20::kMalformed},
      {esc("|06|x|"), mp20::kMalformed},
      {esc("|06|"), mp20::kExecuted},
      {esc("|99|"), mp20::kMalformed},
      {"", mp20::kMalformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command.toStdString());
    EXPECT_EQ(mp20::formataTX(c.command), c.result);
    EXPECT_EQ(mp20::lastResult(), c.result);
  }
  // After the whole sequence the coupon is closed, its total is 579 − 79 = 500, and the 79 is
  // counted in the day's discounts.
  FiscalMemory m = memory();
  EXPECT_FALSE(m.openCoupon);
  EXPECT_EQ(m.lastCoupon->total, Money{500});
  EXPECT_EQ(m.dayTotals.at(kDiscounts), Money{79});
}

TEST_F(Mp20Fi32Test, ThePortAndTheFaults) {
  EXPECT_EQ(send("|06|"), mp20::kExecuted);
  // fechaPorta returns 1 when it closes an open port and 0 when there is none to close.
  EXPECT_EQ(mp20::fechaPorta(), 1);
  EXPECT_EQ(mp20::fechaPorta(), 0);  // not open
  EXPECT_EQ(send("|06|"), mp20::kNoAnswer);
  // LPT1 is refused with 0 while another COM port opens with 1.
  EXPECT_EQ(mp20::iniPortaStr("LPT1"), 0);
  EXPECT_EQ(mp20::iniPortaStr("COM2"), 1);

  // The entries are used one per call, in order: the bare name makes the call return kRefused and
  // the ":7" entry makes it return 7. Neither prints, so COO stays at 1 from the reading before
  // them.
  faults.set("Recusar", "FormataTX,FormataTX:7");
  EXPECT_EQ(send("|06|"), mp20::kRefused);
  EXPECT_EQ(send("|06|"), 7);
  EXPECT_EQ(memory().coo, 1);  // only the first reading printed
  // With the paper out, printing commands are refused, but command 22 still runs.
  faults.set("Papel", "fim");
  EXPECT_EQ(send("|06|"), mp20::kRefused);
  EXPECT_EQ(send("|22|@|"), mp20::kExecuted);  // the drawer needs no paper
  // A switched-off printer answers nothing, and the port can neither be closed nor opened again.
  faults.set("Desligada", "1");
  EXPECT_EQ(send("|22|@|"), mp20::kNoAnswer);
  EXPECT_EQ(mp20::fechaPorta(), 0);
  EXPECT_EQ(mp20::iniPortaStr("COM1"), 0);
}

TEST_F(Mp20Fi32Test, PercentagesAndAnEmptyCouponCancelled) {
  ASSERT_EQ(send("|0|"), mp20::kExecuted);
  // Command 14 cancels a coupon with no items, so a new one can be opened at once.
  EXPECT_EQ(send("|14|"), mp20::kExecuted);  // this printer cancels an empty coupon
  ASSERT_EQ(send("|0|"), mp20::kExecuted);
  ASSERT_EQ(send(kFuel), mp20::kExecuted);
  // 1000 is a 4-digit percentage meaning 10,00 %: 10 % of 579 is 57.9, counted as 57, so the total
  // becomes 636.
  ASSERT_EQ(send("|32|A|1000|"), mp20::kExecuted);  // a surcharge of 10 %
  EXPECT_EQ(memory().openCoupon->total(), Money{579 + 57});
  // COO is 2 after the two coupons opened here, and GT is still 0,00 because neither was paid and
  // closed.
  EXPECT_EQ(mp20::counters(), "FAB=EMU00000000000000001;COO=2;CRZ=0;GT=0,00;ABERTO=1")
      << "the coupon with the surcharge is open";
}

}  // namespace
