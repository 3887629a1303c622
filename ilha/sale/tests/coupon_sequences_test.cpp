// Each printer model's coupon sequence, from an order, against the emulated
// printers with their library calls recorded.
#include <gtest/gtest.h>

#include "ilha/printer/tests/fi1_bench.h"
#include "ilha/printer/tests/fi2_bench.h"
#include "ilha/printer/tests/sweda_bench.h"
#include "ilha/sale/coupon_sequences.h"

using namespace vexo;
using namespace vexo::ilha;

namespace {

Decimal dec(const char* text) { return *Decimal::parse(text); }

// An order of one fueling and one shop item, 1,00 of discount, by card.
CouponInput sample(bool withCustomer, bool discountShown) {
  CouponInput c;
  c.items = {{"7", "Gasolina Comum", "10,000", "5,890", "58,90", "T01"},
             {"789", "Oleo de motor", "1,000", "25,900", "25,90", "T02"}};
  if (withCustomer) c.customer = CouponCustomer{std::nullopt, "Transportes", "Rua A, 10", "", "Centro"};
  c.total = discountShown ? dec("83.80") : dec("84.80");
  c.discount = discountShown ? dec("1.00") : Decimal();
  c.discountShown = discountShown;
  c.paymentText = "3 - Cartão";
  c.paymentIndex = 3;
  c.attendant = "Ana";
  c.message = "Volte sempre";
  return c;
}

const Pause noPause = [](int) {};

TEST(CouponSequence, AmountsGoInHundredthsAndTaxNamesFallBackToTheDefault) {
  for (const auto& [amount, text] : std::vector<std::pair<const char*, const char*>>{
           {"34.99", "3499"}, {"1.5", "150"}, {"0", "0"}, {"83.80", "8380"}, {"0.05", "5"}})
    EXPECT_EQ(hundredths(dec(amount)), text) << amount;
  const std::vector<TaxRate> rates{{1, "T01", Decimal::fromInt(17)}, {2, "F", Decimal()}};
  EXPECT_EQ(couponTaxName(2, rates, "T01"), "F");
  EXPECT_EQ(couponTaxName(0, rates, "T01"), "T01");  // a fueling's code 0
}

TEST(CouponSequence, BematechFi2OpensWalkInSalesWithAnEmptyDocument) {
  ilha::testing::Fi2Bench bench;
  bench.observeFromHere();
  ASSERT_TRUE(Venda_Bematech_Fi2(bench.driver, sample(false, true), noPause));
  const QStringList log = bench.driver.commandLog().lines();
  ASSERT_GE(log.size(), 4);
  EXPECT_EQ(log[0], "Abertura de Cupom - Bematech Fi2 - *CGC_CPF: ");
  EXPECT_TRUE(log[1].contains("*Qnt: 0100000")) << log[1].toStdString();
  EXPECT_TRUE(log[2].contains("*Aliquota: T02 ") && log[2].contains("*Qnt: 0010000")) << log[2].toStdString();
  EXPECT_TRUE(log[3].startsWith("Fecha Cupom")) << log[3].toStdString();
  EXPECT_TRUE(log[3].contains("0100") && log[3].contains("8380")) << log[3].toStdString();
  EXPECT_EQ(bench.calls.filter("AbreCupom").size(), 1);
  EXPECT_EQ(bench.calls.filter("VendeItem").size(), 2);
  EXPECT_EQ(bench.calls.filter("FechaCupom").size(), 1);
}

// The command codes of the Sweda calls, in order.
QStringList swedaCodes(const QStringList& calls) {
  QStringList codes;
  for (const QString& call : calls)
    if (call.startsWith("EnviaComando(<ESC>.")) codes << call.mid(19, 2);
  return codes;
}

TEST(CouponSequence, SwedaSendsTheDiscountOnlyWithTheDiscountPanelAndOpensWalkInWithZero) {
  QStringList without, with;
  {
    ilha::testing::SwedaBench bench;
    bench.observeFromHere();
    ASSERT_TRUE(Venda_Sweda_IFS7000(bench.driver, sample(false, false), noPause))
        << bench.boxes().join("\n").toStdString() << bench.calls.join("\n").toStdString();
    without = swedaCodes(bench.calls);
    EXPECT_TRUE(bench.calls.contains(ilha::testing::sent("170}"))) << bench.calls.join("\n").toStdString();
  }
  {
    ilha::testing::SwedaBench bench;
    bench.observeFromHere();
    ASSERT_TRUE(Venda_Sweda_IFS7000(bench.driver, sample(true, true), noPause));
    with = swedaCodes(bench.calls);
  }
  ASSERT_FALSE(without.isEmpty());
  EXPECT_EQ(without.first(), "17");
  EXPECT_EQ(without.count("01"), 2);
  EXPECT_EQ(with.size(), without.size() + 1)
      << with.join(" ").toStdString() << " / " << without.join(" ").toStdString();
  EXPECT_LT(with.indexOf("10"), with.size());
}

TEST(CouponSequence, BematechFi1AlwaysSendsTheDiscountAndTaxCode01) {
  ilha::testing::Fi1Bench bench;
  bench.observeFromHere();
  ASSERT_TRUE(Venda_Bematech_Fi1(bench.driver, sample(false, false)))
      << bench.boxes().join("\n").toStdString() << bench.calls.join("\n").toStdString();
  const QStringList sent = bench.calls.filter("FormataTX");
  ASSERT_EQ(sent.size(), 6) << bench.calls.join("\n").toStdString();
  EXPECT_TRUE(sent[3].contains("|32|d|")) << sent[3].toStdString();
  EXPECT_TRUE(sent[1].contains("|01|") && sent[2].contains("|01|")) << sent[1].toStdString();
}

}  // namespace
