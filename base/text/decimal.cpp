#include "base/text/decimal.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vexo {

namespace {

// 128 bits hold any product of two int64 values and any int64 times 10^18.
__extension__ typedef __int128 Wide;  // room for products of two int64 values

// Builds 10^n by repeated multiplication. Callers pass sums or differences of scales, at most 36,
// and 10^36 still fits the wide type.
Wide pow10(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// Turns a 128-bit result back into int64, throwing instead of wrapping when it lies outside the
// 64-bit range.
std::int64_t narrow(Wide v) {
  if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
    throw std::overflow_error("decimal value out of range");
  return static_cast<std::int64_t>(v);
}

// a * b, or overflow_error when it does not fit the wide type. A quotient
// whose numerator does not fit cannot fit 64 bits either.
Wide checkedProduct(Wide a, Wide b) {
  Wide product;
  if (__builtin_mul_overflow(a, b, &product)) throw std::overflow_error("decimal value out of range");
  return product;
}

// numerator / denominator (denominator > 0) rounded to an integer.
Wide divideRounded(Wide numerator, Wide denominator, Rounding rounding) {
  Wide quotient = numerator / denominator;  // truncates toward zero
  Wide remainder = numerator % denominator;
  // An exact division, or truncation, needs no adjustment.
  if (remainder == 0 || rounding == Rounding::TowardZero) return quotient;
  // Doubling the remainder's magnitude compares it with half the denominator without fractions:
  // for 25/10 the remainder is 5, and twice that equals 10, so it is a tie.
  Wide twice = (remainder < 0 ? -remainder : remainder) * 2;
  // A tie goes away from zero under HalfAwayFromZero, and under HalfEven only when the truncated
  // quotient is odd. So 25/10 stays 2, while 35/10 becomes 4.
  bool awayFromZero =
      twice > denominator || (twice == denominator && (rounding == Rounding::HalfAwayFromZero || quotient % 2 != 0));
  if (!awayFromZero) return quotient;
  // The denominator is positive, so the quotient moves one step in the numerator's direction:
  // -25/10 under HalfAwayFromZero becomes -3.
  return numerator < 0 ? quotient - 1 : quotient + 1;
}

// The constructor, rescaled and dividedBy all pass scales through here, which keeps every scale
// within 0..kMaxScale.
void checkScale(int scale) {
  if (scale < 0 || scale > Decimal::kMaxScale) throw std::invalid_argument("decimal scale out of range");
}

// Both operands' units at a common scale.
struct Aligned {
  Wide a, b;
  int scale;
};

Aligned align(const Decimal& a, const Decimal& b) {
  int scale = std::max(a.scale(), b.scale());
  return {Wide(a.units()) * pow10(scale - a.scale()), Wide(b.units()) * pow10(scale - b.scale()), scale};
}

}  // namespace

Decimal::Decimal(std::int64_t units, int scale) : units_(units), scale_(scale) { checkScale(scale); }

std::optional<Decimal> Decimal::parse(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  // A leading sign is consumed, and only '-' makes the value negative.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  Wide units = 0;
  int scale = 0, digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    // Only the first '.' counts as the point. A second one falls to the digit check and fails the
    // parse.
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    units = units * 10 + (c - '0');
    ++digits;
    if (point) ++scale;
    // The wide value is checked after every digit, so an over-long number is rejected before 128
    // bits could overflow. More than 18 decimals is rejected too.
    if (scale > kMaxScale || units > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  }
  // A sign or point with no digits, such as "-" or ".", is no number. "5." parses as 5 at scale 0.
  if (digits == 0) return std::nullopt;
  // The magnitude is at most the int64 maximum, so its negation fits as well.
  return Decimal(static_cast<std::int64_t>(negative ? -units : units), scale);
}

Decimal Decimal::rescaled(int scale, Rounding rounding) const {
  checkScale(scale);
  // Adding places multiplies exactly (1.5 to scale 3 is 1500) but can overflow. Dropping places
  // divides with rounding: 1.25 to scale 1 is 125/10, a tie, which gives 1.3 half away from zero.
  if (scale >= scale_) return Decimal(narrow(Wide(units_) * pow10(scale - scale_)), scale);
  return Decimal(narrow(divideRounded(units_, pow10(scale_ - scale), rounding)), scale);
}

Decimal Decimal::rounded(int decimals, Rounding rounding) const {
  return decimals >= scale_ ? *this : rescaled(decimals, rounding);
}

Decimal Decimal::dividedBy(const Decimal& divisor, int scale, Rounding rounding) const {
  checkScale(scale);
  if (divisor.isZero()) throw std::domain_error("division by zero");
  // (u1/10^s1) / (u2/10^s2) at scale s = u1 * 10^(s + s2 - s1) / u2.
  int shift = scale + divisor.scale_ - scale_;
  Wide numerator = Wide(units_), denominator = Wide(divisor.units_);
  // Only one side is multiplied by 10^|shift|, so both stay integers. For 1 / 3 at scale 2 the
  // shift is 2, and 100/3 rounds to 33, that is 0.33.
  if (shift >= 0) numerator = checkedProduct(numerator, pow10(shift));
  else denominator = checkedProduct(denominator, pow10(-shift));
  // divideRounded needs a positive denominator, so a negative divisor's sign moves to the
  // numerator.
  if (denominator < 0) numerator = -numerator, denominator = -denominator;
  return Decimal(narrow(divideRounded(numerator, denominator, rounding)), scale);
}

// 128-bit division truncates toward zero: -1.5 (units -15, scale 1) gives -1.
std::int64_t Decimal::integerPart() const { return static_cast<std::int64_t>(Wide(units_) / pow10(scale_)); }

std::string Decimal::toString() const {
  // The magnitude is taken in 128 bits because negating the smallest int64 does not fit 64 bits.
  Wide magnitude = units_ < 0 ? -Wide(units_) : Wide(units_);
  // Written from the last digit back: a sign, 19 digits, a point and a zero
  // before it fit.
  char text[24];
  char* at = text + sizeof text;
  int written = 0;
  do {
    // The point goes in once scale_ digits are written. The loop goes on until the value is used
    // up and a digit stands before the point, so 5 at scale 2 prints "0.05".
    if (written == scale_ && scale_ > 0) *--at = '.';
    *--at = char('0' + int(magnitude % 10));
    magnitude /= 10;
    ++written;
  } while (magnitude != 0 || written <= scale_);
  // The sign is written last because the text fills from the right.
  if (units_ < 0) *--at = '-';
  return std::string(at, text + sizeof text);
}

// Large unit counts lose precision when converted to double.
double Decimal::toDouble() const { return static_cast<double>(units_) / static_cast<double>(pow10(scale_)); }

// Negation goes through 128 bits and narrow, so negating the smallest int64 throws instead of
// wrapping.
Decimal Decimal::operator-() const { return Decimal(narrow(-Wide(units_)), scale_); }

Decimal operator+(const Decimal& a, const Decimal& b) {
  Aligned x = align(a, b);
  // The sum is taken at the common scale: 0.1 + 0.25 is 10 + 25 = 35 at scale 2, that is 0.35.
  return Decimal(narrow(x.a + x.b), x.scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
  Aligned x = align(a, b);
  return Decimal(narrow(x.a - x.b), x.scale);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
  // Scales add under multiplication: 1.5 × 0.25 is 15 × 25 = 375 at scale 3. Past 18 places the
  // product is divided down to 18 places.
  Wide product = Wide(a.units_) * Wide(b.units_);
  int scale = a.scale_ + b.scale_;
  if (scale > Decimal::kMaxScale) {
    product = divideRounded(product, pow10(scale - Decimal::kMaxScale), Rounding::HalfAwayFromZero);
    scale = Decimal::kMaxScale;
  }
  return Decimal(narrow(product), scale);
}

bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

// Units are compared only after alignment, so 1.5 (15, scale 1) and 1.50 (150, scale 2) compare
// equal.
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  Aligned x = align(a, b);
  return x.a <=> x.b;
}

}  // namespace vexo
