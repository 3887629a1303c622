// The sale order without widgets: line arithmetic, merges, promotions,
// serial units, fuelings, removals and the payment checks.
#include "ilha/sale/sale_order.h"

#include <gtest/gtest.h>

#include "shared/testing/recording_prompt.h"

using namespace vexo;
using namespace vexo::ilha;

namespace {

// Dereferences the parse result without a check, so only well-formed literals belong here.
Decimal dec(const char* text) { return *Decimal::parse(text); }

// A promotion field is set only when its argument is non-null, which the "null threshold" case
// relies on. The taxCode of 1 is the value AShopRowCarriesTypedValues checks in row.taxCode.
SaleProduct product(const char* reference, const char* price, const char* promoQuantity = nullptr,
                    const char* promoPrice = nullptr, int code = 10) {
  SaleProduct p;
  p.code = code;
  p.reference = reference;
  p.name = QString("Produto ") + reference;
  p.listPrice = dec(price);
  if (promoQuantity) p.promoQuantity = dec(promoQuantity);
  if (promoPrice) p.promoPrice = dec(promoPrice);
  p.taxCode = 1;
  return p;
}

SaleProduct serialProduct(const char* promoQuantity = nullptr, const char* promoPrice = nullptr) {
  SaleProduct p = product("CEL", "100.00", promoQuantity, promoPrice, 20);
  p.enableNumSerie = 1;
  return p;
}

// A cost of 60.5 shows as "60,5" in PrcCustoNSerie. 90 warranty days from the clock's 16/12/2026
// give the after-sale date 16/03/2027.
SerialUnit unit(const char* number) {
  SerialUnit u;
  u.number = number;
  u.productCode = 20;
  u.cost = dec("60.5");
  u.warrantyDays = 90;
  return u;
}

class SaleOrderTest : public ::testing::Test {
 protected:
  // A fixed clock keeps the derived dates stable: a serial row's manufacturer warranty is the day
  // before (15/12/2026), and a fueling row shows the day itself (16/12/2026).
  vexo::testing::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
  SaleOrder order;
};

TEST_F(SaleOrderTest, LineAmountsAreCutNeverRounded) {
  struct Case {
    const char *quantity, *price, *promoQuantity, *promoPrice, *amount;
  } cases[] = {
      {"100", "0.57", nullptr, nullptr, "57.00"}, {"0.333", "1.00", nullptr, nullptr, "0.33"},
      {"1.239", "1", nullptr, nullptr, "1.23"},   {"2", "10.00", "3", "9.00", "20.00"},  // below the threshold
      {"3", "10.00", "3", "9.00", "27.00"},                                              // at it
      {"4.5", "10.00", "3", "9.00", "40.50"},                                            // above it
      {"5", "10.00", "3", "0", "50.00"},         // no promotion price: no promotion
      {"5", "10.00", "0", "9.00", "50.00"},      // no threshold
      {"5", "10.00", nullptr, "9.00", "50.00"},  // a null threshold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.quantity) + " x " + c.price);
    EXPECT_EQ(SaleOrder::lineAmount(product("A", c.price, c.promoQuantity, c.promoPrice), dec(c.quantity)),
              dec(c.amount));
  }
  // The first argument is the number of places. Negatives are cut toward zero (-1.239 gives
  // -1.23), and a value with fewer places than asked keeps its own form, "1.5".
  EXPECT_EQ(SaleOrder::trunc2decimals(2, dec("1.239")).toString(), "1.23");
  EXPECT_EQ(SaleOrder::trunc2decimals(2, dec("-1.239")).toString(), "-1.23");
  EXPECT_EQ(SaleOrder::trunc2decimals(3, dec("1.5")).toString(), "1.5");
}

TEST_F(SaleOrderTest, AShopRowCarriesTypedValuesAndTheListShowsThem) {
  SaleProduct p = product("789", "10.00", "3", "9.00");
  p.icmsRate = dec("17");
  p.group = 4;
  p.unit = "UN";
  // A new product returns NewRow. Its caption is the reference, and the sub strings use a decimal
  // comma, with three places for quantity and price and two for the amount.
  EXPECT_EQ(order.addProduct(p, dec("2")), SaleOrder::Added::NewRow);
  const SaleRow& row = order.rows().front();
  EXPECT_EQ(row.caption, "789");
  EXPECT_EQ(row.quantity, dec("2"));
  EXPECT_EQ(row.price, dec("10"));
  EXPECT_EQ(row.amount, dec("20"));
  EXPECT_FALSE(row.promoted());
  EXPECT_EQ(row.group, 4);
  EXPECT_EQ(row.taxCode, 1);
  // 17 % of 10.00 is 1.70.
  EXPECT_EQ(row.icmsValue, dec("1.70")) << "17 % of one unit at the list price";
  EXPECT_EQ(row.ipiValue, dec("0"));
  const QStringList expected = {
      "2,000", "Produto 789", "10,000", "20,00", "0", "0", "0",     "0", "10",   "",     "",   "", "", "789",
      "",      "4",           "0",      "1",     "0", "0", "17,00", "0", "1,70", "0,00", "UN", ""};
  QStringList shown;
  // Collects every display column in sub index order, up to sub::Count.
  for (int c = 0; c < sub::Count; ++c) shown << row.sub[c];
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(order.total(), dec("20.00"));
  const SaleRow copy = row;  // a copy shows its own values
  EXPECT_EQ(copy.sub[sub::Produto], "Produto 789");
}

// Product B gets code 11 so that it differs from A.
TEST_F(SaleOrderTest, ARepeatedProductMergesWithItsThreeDecimals) {
  SaleProduct p = product("A", "1.00");
  order.addProduct(p, dec("1.500"));
  order.addProduct(product("B", "2.00", nullptr, nullptr, 11), dec("1"));
  // Merged quantities add up (1.500 + 1.255 = 2.755). The total is 2.75 + 2.00 = 4.75.
  EXPECT_EQ(order.addProduct(p, dec("1.255")), SaleOrder::Added::Merged);
  ASSERT_EQ(order.rowCount(), 2);
  const SaleRow& merged = order.rows()[1];
  EXPECT_EQ(merged.sub[sub::Quantidade], "2,755");
  EXPECT_EQ(merged.quantity, dec("2.755"));
  EXPECT_EQ(merged.sub[sub::SubTotal], "2,75") << "1,50 + 1,25: the lines as they were cut";
  EXPECT_EQ(order.total(), dec("4.75"));
  // The merged row keeps its place at index 1 instead of moving to the top.
  EXPECT_EQ(order.rows().front().caption, "B") << "the newest row stays on top";
}

// 2 units sit below the threshold of 3. Adding 1.5 reaches 3.5, so the whole row is repriced at 9:
// 3.5 x 9 = 31.50, not 2 x 10 + 1.5 x 9.
TEST_F(SaleOrderTest, AMergeReachingThePromotionRepricesTheWholeRow) {
  SaleProduct p = product("A", "10.00", "3", "9.00");
  order.addProduct(p, dec("2"));
  EXPECT_EQ(order.rows()[0].sub[sub::PrmEnabled], "0");
  order.addProduct(p, dec("1.5"));
  const SaleRow& row = order.rows()[0];
  EXPECT_EQ(row.sub[sub::Quantidade], "3,500");
  EXPECT_EQ(row.sub[sub::Valor], "9,000") << "the promotion price keeps the drivers' form";
  EXPECT_EQ(row.sub[sub::SubTotal], "31,50");
  ASSERT_TRUE(row.promoted());
  EXPECT_EQ(row.promotion->quantity, dec("3"));
  EXPECT_EQ(row.promotion->price, dec("9"));
  EXPECT_EQ(QStringList({row.sub[sub::QuantPrm], row.sub[sub::PrcPrm], row.sub[sub::PrmEnabled]}),
            QStringList({"3", "9", "1"}));
  EXPECT_EQ(order.total(), dec("31.50"));
}

// The same number added twice is refused with SerialAlreadyListed and adds no row. The caption is
// the serial number and the quantity is always one.
TEST_F(SaleOrderTest, SerialUnitsAreOnePerRowAndNeverMerged) {
  SaleProduct p = serialProduct();
  EXPECT_EQ(order.addSerialUnit(p, unit("SN1")), SaleOrder::Added::NewRow);
  EXPECT_EQ(order.addSerialUnit(p, unit("SN1")), SaleOrder::Added::SerialAlreadyListed);
  ASSERT_EQ(order.rowCount(), 1);
  const SaleRow& row = order.rows().front();
  EXPECT_EQ(row.caption, "SN1");
  EXPECT_EQ(row.sub[sub::Quantidade], "1,000");
  EXPECT_EQ(row.sub[sub::NumSerie], "1");
  EXPECT_EQ(row.sub[sub::PrcCustoNSerie], "60,5");
  EXPECT_EQ(row.sub[sub::GarantiaFabricante], "15/12/2026") << "yesterday without a warranty end";
  EXPECT_EQ(row.sub[sub::GarantiaPosVenda], "16/03/2027") << "today + 90 days";
  EXPECT_EQ(row.sub[sub::RefProduto], "CEL");
}

// The threshold of 2 counts units across the rows of the same serial product. One unit costs 100,
// two cost 2 x 80 = 160, and removing one drops the survivor back to the list price.
TEST_F(SaleOrderTest, SerialPromotionOnceEnoughUnitsAreListedAndItsReversal) {
  SaleProduct p = serialProduct("2", "80.00");
  order.addSerialUnit(p, unit("SN1"));
  EXPECT_EQ(order.total(), dec("100.00"));
  order.addSerialUnit(p, unit("SN2"));
  EXPECT_EQ(order.total(), dec("160.00")) << "both units at the promotion price";
  for (const SaleRow& r : order.rows()) EXPECT_EQ(r.sub[sub::PrmEnabled], "1");

  // LocalizaItem returns the row index whose caption matches, or -1 when none does.
  order.removeAt(order.LocalizaItem("SN2"));
  ASSERT_EQ(order.rowCount(), 1);
  EXPECT_EQ(order.rows()[0].sub[sub::Valor], "100,000");
  EXPECT_EQ(order.rows()[0].sub[sub::PrmEnabled], "0");
  EXPECT_EQ(order.total(), dec("100.00"));
}

TEST_F(SaleOrderTest, FuelingRowsAndTheReferenceLookUp) {
  // The fueling's code is 41 and its product code is 7. The pump charged 120.93, while 20.500 x
  // 5.899 cut to cents would be 120.92.
  WaitingFueling f{41, 1, 2, 3, 7, "Gasolina Comum", dec("20.500"), dec("5.899"), dec("120.93")};
  order.addFueling(f);
  // A shop product whose reference equals the fuel's code gets its own row.
  order.addProduct(product("7", "3.00"), dec("1"));
  ASSERT_EQ(order.rowCount(), 2);
  // The shop row with reference "7" was added last, so it is on top at index 0 and is the match.
  EXPECT_EQ(order.LocalizaItem("7"), 0);
  const SaleRow& fuel = order.rows()[1];
  EXPECT_TRUE(fuel.fueling());
  EXPECT_EQ(fuel.caption, "7");
  EXPECT_EQ(QStringList({fuel.sub[sub::Quantidade], fuel.sub[sub::Valor], fuel.sub[sub::SubTotal],
                         fuel.sub[sub::CodProdutos], fuel.sub[sub::GarantiaFabricante], fuel.sub[sub::CodBicoEncTemp]}),
            QStringList({"20,500", "5,899", "120,93", "7", "16/12/2026", "41"}))
      << "what the pump charged (20,500 x 5,899 = 120,9295), not the product cut to the cent";
  EXPECT_EQ(fuel.amount, dec("120.93"));
  EXPECT_EQ(order.fuelingCodes(), std::vector<int>({41}));
  // 120.93 + 3.00.
  EXPECT_EQ(order.total(), dec("123.93"));
  order.removeAt(0);
  EXPECT_EQ(order.LocalizaItem("7"), -1) << "a fueling row never matches";
}

TEST_F(SaleOrderTest, PaymentChecks) {
  // checkDiscount takes the total, then the discount. Zero is refused, a discount equal to the
  // total is refused, and anything below the total passes.
  EXPECT_EQ(checkDiscount(dec("10.00"), dec("0")), DiscountCheck::NotPositive);
  EXPECT_EQ(checkDiscount(dec("10.00"), dec("10.00")), DiscountCheck::NotBelowTotal);
  EXPECT_EQ(checkDiscount(dec("10.00"), dec("9.99")), DiscountCheck::Ok);
  // cashCovers takes the amount received, then the amount due. It needs at least the amount due,
  // and 0 against 0 does not count as covered.
  EXPECT_TRUE(cashCovers(dec("10.00"), dec("10.00")));
  EXPECT_FALSE(cashCovers(dec("9.99"), dec("10.00")));
  EXPECT_FALSE(cashCovers(dec("0"), dec("0")));
  // changeFor returns received minus due (50 - 42.30 = 7.70) and never goes below zero.
  EXPECT_EQ(changeFor(dec("50"), dec("42.30")), dec("7.70"));
  EXPECT_EQ(changeFor(dec("40"), dec("42.30")), dec("0"));

  order.addProduct(product("A", "10.00"), dec("1"));
  order.setDiscount(dec("1.50"));
  order.SaleCustomerCode = 5;
  // 10.00 - 1.50.
  EXPECT_EQ(order.totalDue(), dec("8.50"));
  // clear() also drops the customer and the discount, so the order is walk-in again and nothing is
  // due.
  order.clear();
  EXPECT_TRUE(order.isEmpty());
  EXPECT_TRUE(order.walkIn());
  EXPECT_EQ(order.totalDue(), dec("0"));
}

}  // namespace
