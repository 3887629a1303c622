// Each printer model's coupon sequence, from an order, against the emulated
// printers with their library calls recorded.
#include <gtest/gtest.h>

#include "ilha/printer/tests/fi1_bench.h"
#include "ilha/printer/tests/fi2_bench.h"
#include "ilha/printer/tests/sweda_bench.h"
#include "ilha/sale/coupon_sequences.h"
#include "platform/ecf/fiscal_memory.h"
#include "base/text/format.h"

using namespace vexo;
using namespace vexo::ilha;

namespace {

Decimal dec(const char* text) { return *Decimal::parse(text); }

// An order of one fueling and one shop item, 1,00 of discount, by card.
CouponInput sample(bool withCustomer, bool discountShown) {
  CouponInput c;
  c.items = {{"7", "Gasolina Comum", "10,000", "5,890", "58,90", "T01", true},
             {"789", "Oleo de motor", "1,000", "25,900", "25,90", "T02", false}};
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

namespace {

// Fuelings by hand: money presets (the pump stops at the last whole
// millilitre the preset pays for and charges the preset), litre presets and
// free fuelings (the pump charges litres x price rounded to the cent). The
// coupon prints the pump's amount with the litres to four decimals.
struct Fueling {
  const char *kind, *litres, *price, *pumpAmount, *printedLitres;
};
const Fueling kFuelings[] = {
    {"R$ 25,50 preset", "4.404", "5.790", "25.50", "4,4042"},  // 4,404 x 5,790 = 25,4991
    {"R$ 50,00 preset", "8.635", "5.790", "50.00", "8,6356"},
    {"R$ 20,00 preset", "5.012", "3.990", "20.00", "5,0126"},
    {"R$ 100,00 preset", "15.750", "6.349", "100.00", "15,7506"},
    {"10,5 L preset", "10.500", "5.790", "60.80", "10,5009"},  // 60,795
    {"20 L preset", "20.000", "5.790", "115.80", "20,0000"},
    {"12,5 L preset", "12.500", "3.990", "49.88", "12,5013"},  // 49,875: 0,0013 L off at this price
    {"30 L preset", "30.000", "6.349", "190.47", "30,0000"},
    {"free, 0,001 L", "0.001", "5.790", "0.01", "0,0018"},
    {"free, 37,123 L", "37.123", "5.790", "214.94", "37,1230"},  // 214,94217: cut already gives it
    {"free, 7,777 L", "7.777", "6.349", "49.38", "7,7777"},      // 49,376173
    {"free, 44,444 L", "44.444", "3.990", "177.33", "44,4440"},
};

TEST(FuelOnTheCoupon, TheQuantityNearestThePumpsWhoseProductIsThePumpsAmount) {
  for (const Fueling& f : kFuelings) {
    SCOPED_TRACE(f.kind);
    const Decimal q = couponQuantity(dec(f.litres), dec(f.price), dec(f.pumpAmount));
    EXPECT_EQ(text::formatNumber(q, u"0.0000"), f.printedLitres);
    EXPECT_EQ((q * dec(f.price)).rescaled(2, Rounding::TowardZero), dec(f.pumpAmount));
  }
}

CouponInput fuelCoupon(const Fueling& f) {
  SaleOrder order;
  order.addFueling({1, 1, 1, 0, 7, "Gasolina Comum", dec(f.litres), dec(f.price), dec(f.pumpAmount), 2});
  CouponInput c;
  c.items = couponItems(order, {{1, "T01", dec("17")}, {2, "FF", Decimal()}}, "T01");
  c.total = order.totalDue();
  c.paymentText = "1 - Dinheiro";
  c.paymentIndex = 1;
  return c;
}

// Each model's coupon closes at the pump's amount, under substitution (F).
template <typename Bench, typename Print>
void expectThePumpsAmount(const char* model, Print print) {
  for (const Fueling& f : kFuelings) {
    SCOPED_TRACE(std::string(model) + ": " + f.kind);
    Bench bench;
    ASSERT_TRUE(print(bench, fuelCoupon(f))) << bench.boxes().join("\n").toStdString();
    const auto last = bench.memory().lastCoupon;
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->total.decimal(), dec(f.pumpAmount));
    EXPECT_EQ(last->net.at(ecf::kSubstitution).decimal(), dec(f.pumpAmount));
    EXPECT_TRUE(
        bench.printout().contains(QString(f.printedLitres) + " x " + text::formatNumber(dec(f.price), u"0.000")))
        << bench.printout().toStdString();
  }
}

TEST(FuelOnTheCoupon, EveryModelPrintsWhatThePumpCharged) {
  expectThePumpsAmount<ilha::testing::Fi2Bench>(
      "FI II", [](auto& b, const CouponInput& c) { return Venda_Bematech_Fi2(b.driver, c, noPause); });
  expectThePumpsAmount<ilha::testing::Fi1Bench>(
      "FI", [](auto& b, const CouponInput& c) { return Venda_Bematech_Fi1(b.driver, c); });
  expectThePumpsAmount<ilha::testing::SwedaBench>(
      "Sweda", [](auto& b, const CouponInput& c) { return Venda_Sweda_IFS7000(b.driver, c, noPause); });
}

// A fuel's printer tax code comes from its own tax situation.
TEST(FuelOnTheCoupon, AFuelTakesTheTaxCodeOfItsTaxSituation) {
  const std::vector<TaxRate> rates{
      {1, "T01", dec("17")}, {2, "FF", Decimal()}, {3, "II", Decimal()}, {4, "NN", Decimal()}, {5, "T02", dec("25")}};
  struct Case {
    std::optional<QString> sTrib;
    std::optional<int> codEcf;
    std::optional<Decimal> icms;
    int code;
  } cases[] = {
      {QString("060"), std::nullopt, std::nullopt, 2},  // ICMS charged before by substitution
      {QString("60"), 1, dec("17"), 2},                 // the situation wins over the product's T01
      {QString("FF"), std::nullopt, std::nullopt, 2},   // the table's own name
      {QString("010"), std::nullopt, std::nullopt, 2},
      {QString("040"), std::nullopt, std::nullopt, 3},
      {QString("041"), std::nullopt, std::nullopt, 4},
      {QString("000"), 5, std::nullopt, 5},           // taxed: the product's code
      {QString("000"), std::nullopt, dec("25"), 5},   // taxed: the rate of its ICMS
      {std::nullopt, std::nullopt, std::nullopt, 2},  // no situation of its own: substituição tributária
      {QString(""), 9, std::nullopt, 2},              // nor a code the table has
      {QString("000"), 9, dec("12"), 1},              // a code and a rate the table lacks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sTrib.value_or("null").toStdString());
    EXPECT_EQ(fuelTaxCode(c.sTrib, c.codEcf, c.icms, rates, "T01"), c.code);
  }
}

}  // namespace
