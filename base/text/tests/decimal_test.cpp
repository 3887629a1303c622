/*
 * Tests Decimal, a signed 64-bit count of units at a scale of decimal places: parsing and printing
 * at the typed scale, three rounding modes, exact arithmetic, comparison by value across scales,
 * and overflow thrown rather than wrapped.
 */
#include "base/text/decimal.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using vexo::Decimal;
using vexo::Rounding;

namespace {

// Dereferences the parse result unchecked, so it takes only texts known to parse.
Decimal d(const char* text) { return *Decimal::parse(text); }

TEST(Decimal, ParsesAndPrintsAtItsScale) {
  struct Case {
    const char* text;
    std::int64_t units;
    int scale;
    const char* printed;
  } cases[] = {
      {"0", 0, 0, "0"},
      {"-0.5", -5, 1, "-0.5"},
      {"1.50", 150, 2, "1.50"},
      {"+12", 12, 0, "12"},
      {".25", 25, 2, "0.25"},
      {"-0.001", -1, 3, "-0.001"},
      {"9223372036854775.807", std::numeric_limits<std::int64_t>::max(), 3, "9223372036854775.807"},
  };
  for (const auto& c : cases) {
    auto v = Decimal::parse(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->units(), c.units) << c.text;
    EXPECT_EQ(v->scale(), c.scale) << c.text;
    EXPECT_EQ(v->toString(), c.printed) << c.text;
  }
  // Refused: an empty text or a sign alone, a comma, two points, an exponent, one past the int64
  // maximum, and 19 places, the scale Decimal(1, 19) also refuses.
  for (const char* bad : {"", "-", "1,5", "1.2.3", "abc", "1e5", "9223372036854775808", "0.1234567890123456789"})
    EXPECT_FALSE(Decimal::parse(bad)) << bad;
}

TEST(Decimal, RoundsHalfAwayFromZeroOrHalfEven) {
  struct Case {
    const char* value;
    int scale;
    const char* away;
    const char* even;
    const char* truncated;
  } cases[] = {
      {"2.5", 0, "3", "2", "2"},
      {"3.5", 0, "4", "4", "3"},
      {"-2.5", 0, "-3", "-2", "-2"},
      {"1.005", 2, "1.01", "1.00", "1.00"},
      {"1.015", 2, "1.02", "1.02", "1.01"},
      {"-0.0049", 2, "0.00", "0.00", "0.00"},
      {"1000.45", 0, "1000", "1000", "1000"},
      {"2.4999", 0, "2", "2", "2"},
      {"0.125", 2, "0.13", "0.12", "0.12"},
  };
  // Each value is rescaled three ways; e.g. 0.125 to two places is 12.5 hundredths, which away
  // from zero makes 0.13 and half-even 0.12, as 12 is even; -0.0049 shows that a zero result
  // prints without a minus.
  for (const auto& c : cases) {
    EXPECT_EQ(d(c.value).rescaled(c.scale).toString(), c.away) << c.value;
    EXPECT_EQ(d(c.value).rescaled(c.scale, Rounding::HalfEven).toString(), c.even) << c.value;
    EXPECT_EQ(d(c.value).rescaled(c.scale, Rounding::TowardZero).toString(), c.truncated) << c.value;
  }
  // Raising the scale multiplies the units: 1.5, that is 15 at scale 1, becomes 1500 at scale 3.
  EXPECT_EQ(d("1.5").rescaled(3).toString(), "1.500");
  EXPECT_EQ(d("1.5").rounded(3).toString(), "1.5") << "rounded never adds places";
}

TEST(Decimal, ArithmeticIsExact) {
  EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
  EXPECT_EQ((d("0.1") + d("0.2")).toString(), "0.3");
  EXPECT_EQ((d("10") - d("0.001")).toString(), "9.999");
  // litres x unit price, then money at two places
  Decimal amount = d("37.125") * d("5.899");
  // The product keeps every place, 3 + 3 = 6 of them, so the only rounding is the money rescale
  // below.
  EXPECT_EQ(amount.toString(), "219.000375");
  EXPECT_EQ(amount.rescaled(2).toString(), "219.00");
  EXPECT_EQ(d("100").dividedBy(d("3"), 3).toString(), "33.333");
  EXPECT_EQ(d("2").dividedBy(d("3"), 2).toString(), "0.67");
  EXPECT_EQ(d("-2").dividedBy(d("3"), 2).toString(), "-0.67");
  EXPECT_EQ(d("1").dividedBy(d("-8"), 2, Rounding::HalfEven).toString(), "-0.12");
  // integerPart truncates toward zero: -7.9 gives -7, not -8.
  EXPECT_EQ(d("-7.9").integerPart(), -7);
  EXPECT_THROW(d("1").dividedBy(d("0"), 2), std::domain_error);
}

TEST(Decimal, ComparesValuesNotRepresentations) {
  EXPECT_EQ(d("1.5"), d("1.500"));
  EXPECT_LT(d("-1.01"), d("-1"));
  EXPECT_GT(d("0.001"), d("0"));
  EXPECT_EQ(Decimal(), d("0.000"));
}

TEST(Decimal, OverflowIsReportedNotWrapped) {
  Decimal max(std::numeric_limits<std::int64_t>::max(), 3);
  EXPECT_THROW(max + d("0.001"), std::overflow_error);
  EXPECT_THROW(max.rescaled(4), std::overflow_error);
  EXPECT_THROW(max * d("2"), std::overflow_error);
  EXPECT_THROW(Decimal(1, 19), std::invalid_argument);
  // a large dividend at large scales needs more than 128 bits on the way
  Decimal bigDividend(std::numeric_limits<std::int64_t>::max(), 0);
  EXPECT_THROW(bigDividend.dividedBy(Decimal(1, 18), 18), std::overflow_error);
  EXPECT_THROW(bigDividend.dividedBy(d("7"), 18), std::overflow_error);
  // One over 1.000000000000000000 at scale 18 still fits, so the checks above do not refuse every
  // large scale.
  EXPECT_EQ(d("1").dividedBy(Decimal(1000000000000000000LL, 18), 18).toString(), "1.000000000000000000");
  // above 2^31 thousandths is ordinary
  EXPECT_EQ((Decimal(3000000000LL, 3) + Decimal(3000000000LL, 3)).toString(), "6000000.000");
}

}  // namespace
