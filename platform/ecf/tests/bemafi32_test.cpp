/*
 * Tests the FI printer library's exported C functions against an emulated printer in a scratch
 * program directory, with a manual clock at 15/03/2024 09:00. Each test calls the functions in
 * sequence and checks their result codes. It then checks either the acknowledgement and two status
 * bytes left by the last command, or the printer's fiscal memory read directly. Faults are set
 * through the printer's FaultControl and take effect on the next call.
 */
#include "platform/ecf/bemafi32.h"

#include <gtest/gtest.h>

#include "base/testing/manual_clock.h"
#include "platform/os/testing/scratch_program_dir.h"

using namespace vexo::ecf;
using vexo::testing::ManualClock;
using vexo::testing::ScratchProgramDir;

namespace {

struct Status {
  // -9 marks a field the call did not fill.
  int ack = -9, st1 = -9, st2 = -9;
  bool operator==(const Status&) const = default;
};

Status lastStatus() {
  Status s;
  // Here the status read itself must succeed; tests that expect it to fail call the function
  // directly.
  EXPECT_EQ(Bematech_FI_RetornoImpressora(&s.ack, &s.st1, &s.st2), 1);
  return s;
}

class Bemafi32Test : public ::testing::Test {
 protected:
  ScratchProgramDir dir;
  ManualClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 0))};
  FaultControl faults = bemafi::printer().faults();

  // Sells one unit of fuel: quantity "0010000" with four implied decimals is 1,0000, and the price
  // "5,799" has three decimals. The item comes to 5,79, with the fraction of a cent dropped.
  static int sellFuel() { return Bematech_FI_VendeItem("1", "Gasolina", "T01", "f", "0010000", 3, "5,799", "$", "0"); }
};

// The result code and status bytes the driver relies on, per situation.
TEST_F(Bemafi32Test, ResultCodesAndStatusBytes) {
  EXPECT_EQ(Bematech_FI_VerificaImpressoraLigada(), 1);
  EXPECT_EQ(Bematech_FI_AbreCupom(""), 1);
  EXPECT_EQ(lastStatus(), (Status{6, 0x02, 0}));  // coupon open
  EXPECT_EQ(sellFuel(), 1);
  // T07 is not programmed and gives -3. A bad unit, an 8-digit quantity or a null code each give
  // -2.
  EXPECT_EQ(Bematech_FI_VendeItem("1", "X", "T07", "f", "0010000", 3, "1,000", "$", "0"), -3);
  EXPECT_EQ(Bematech_FI_VendeItem("1", "X", "T01", "x", "0010000", 3, "1,000", "$", "0"), -2);
  EXPECT_EQ(Bematech_FI_VendeItem("1", "X", "T01", "f", "10000000", 3, "1,000", "$", "0"), -2);  // 8 digits
  EXPECT_EQ(Bematech_FI_VendeItem(nullptr, "X", "T01", "f", "0010000", 3, "1,000", "$", "0"), -2);
  EXPECT_EQ(Bematech_FI_LeituraX(), 1);
  // The call still returns 1; the refusal shows only in the second status byte.
  EXPECT_EQ(lastStatus(), (Status{6, 0x02, 0x01}));  // refused: a coupon is open
  EXPECT_EQ(Bematech_FI_FechaCupom("Dinheiro", "D", "$", "0000", "0500", ""), 1);
  EXPECT_EQ(lastStatus(), (Status{6, 0x02, 0x01}));  // paid short of 5,79
  // The first payment of 5,00 fell short and left the coupon open; this one completes the 5,79 and
  // closes it.
  EXPECT_EQ(Bematech_FI_FechaCupom("Dinheiro", "D", "$", "0000", "579", ""), 1);
  EXPECT_EQ(lastStatus(), (Status{6, 0, 0}));
  // The first cancellation takes the coupon just closed; the second finds no last coupon to
  // cancel.
  EXPECT_EQ(Bematech_FI_CancelaCupom(), 1);
  EXPECT_EQ(lastStatus(), (Status{6, 0, 0}));
  EXPECT_EQ(Bematech_FI_CancelaCupom(), 1);
  EXPECT_EQ(lastStatus(), (Status{6, 0, 0x05}));  // cancellation not allowed

  EXPECT_EQ(Bematech_FI_ReducaoZ(nullptr, nullptr), 1);
  EXPECT_EQ(Bematech_FI_AbreCupom(""), 1);
  // After the reduction, a new coupon is refused with a different first status byte.
  EXPECT_EQ(lastStatus(), (Status{6, 0x10, 0x01}));  // the day is closed

  int drawer = -1;
  EXPECT_EQ(Bematech_FI_VerificaEstadoGaveta(&drawer), 1);
  // The drawer reads 0 before it is pulsed and 1 after.
  EXPECT_EQ(drawer, 0);
  EXPECT_EQ(Bematech_FI_AcionaGaveta(), 1);
  EXPECT_EQ(Bematech_FI_VerificaEstadoGaveta(&drawer), 1);
  EXPECT_EQ(drawer, 1);
}

TEST_F(Bemafi32Test, InjectedFaults) {
  // Low paper still lets commands run and only sets the first byte; paper out also refuses,
  // setting the second.
  faults.set("Papel", "pouco");
  Status fresh;
  EXPECT_EQ(Bematech_FI_VerificaEstadoImpressora(&fresh.ack, &fresh.st1, &fresh.st2), 1);
  EXPECT_EQ(fresh, (Status{6, 0x40, 0}));
  EXPECT_EQ(Bematech_FI_LeituraX(), 1);
  EXPECT_EQ(lastStatus(), (Status{6, 0x40, 0}));  // executed, paper low reported

  faults.set("Papel", "fim");
  EXPECT_EQ(Bematech_FI_LeituraX(), 1);
  EXPECT_EQ(lastStatus(), (Status{6, 0x80, 0x01}));
  faults.set("Papel", "");

  // Each entry is taken once. A bare name is refused as not executed, nak changes the
  // acknowledgement to 21, and a number becomes the function's return value.
  faults.set("Recusar", "LeituraX,AbreCupom:nak,ReducaoZ:-1,RetornoImpressora:0");
  EXPECT_EQ(Bematech_FI_LeituraX(), 1);
  Status s;
  EXPECT_EQ(Bematech_FI_RetornoImpressora(&s.ack, &s.st1, &s.st2), 0);  // the status read itself failed
  EXPECT_EQ(lastStatus(), (Status{6, 0, 0x01}));
  EXPECT_EQ(Bematech_FI_AbreCupom(""), 1);
  EXPECT_EQ(lastStatus(), (Status{21, 0, 0}));
  // The nak'd opening left no coupon open, and the -1 on ReducaoZ left the reduction count at 0.
  EXPECT_FALSE(bemafi::printer().couponOpen());
  EXPECT_EQ(Bematech_FI_ReducaoZ(nullptr, nullptr), -1);
  EXPECT_EQ(bemafi::printer().memory()->crz, 0);
  EXPECT_EQ(Bematech_FI_LeituraX(), 1);  // each refusal is taken once
  EXPECT_EQ(lastStatus(), (Status{6, 0, 0}));

  // With the printer off, every function returns 0.
  faults.set("Desligada", "1");
  for (int r : {Bematech_FI_VerificaImpressoraLigada(), Bematech_FI_LeituraX(), Bematech_FI_AbreCupom(""),
                Bematech_FI_RetornoImpressora(&s.ack, &s.st1, &s.st2), Bematech_FI_AcionaGaveta()})
    EXPECT_EQ(r, 0);
}

TEST_F(Bemafi32Test, TheTestItemOfTheDriverSellsOneReal) {
  ASSERT_EQ(Bematech_FI_AbreCupom(""), 1);
  ASSERT_EQ(Bematech_FI_VendeItem("123", "Teste", "1700", "f", "100", 2, "100", "$", "0"), 1);
  EXPECT_EQ(bemafi::printer().memory()->openCoupon->items.at(0).total, Money{1});  // 0,01 × 1,00
  // With unit "I", the quantity "0002" is read as a whole 2, so 2 × 12,50 = 25,00. With "f" above,
  // "100" had four implied decimals.
  ASSERT_EQ(Bematech_FI_VendeItem("9", "Oleo", "T01", "I", "0002", 2, "1250", "$", "0"), 1);
  EXPECT_EQ(bemafi::printer().memory()->openCoupon->items.at(1).total, Money{2500});
}

}  // namespace
