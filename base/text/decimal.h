#pragma once
// Exact decimal numbers for money, litres and prices: a 64-bit integer count
// of units of 10^-scale. Values never pass through binary floating point, so
// 0.1 + 0.2 is exactly 0.3 and a NUMERIC(18,3) column round-trips unchanged.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexo {

enum class Rounding {
  HalfAwayFromZero,  // 2.5 -> 3, -2.5 -> -3 (what the screens and printers use)
  HalfEven,          // 2.5 -> 2, 3.5 -> 4 (banker's rounding, where asked for)
  TowardZero,        // truncation: 2.9 -> 2, -2.9 -> -2
};

class Decimal {
 public:
  static constexpr int kMaxScale = 18;

  constexpr Decimal() = default;
  // The value units / 10^scale; scale lies in 0..18 (std::invalid_argument).
  Decimal(std::int64_t units, int scale);
  static Decimal fromInt(std::int64_t value) { return Decimal(value, 0); }
  // Plain C form: optional sign, digits, optional '.' and digits ("-12.50").
  // Keeps the scale written ("1.50" has scale 2). Empty on anything else.
  static std::optional<Decimal> parse(std::string_view text);

  std::int64_t units() const { return units_; }
  int scale() const { return scale_; }
  bool isZero() const { return units_ == 0; }
  bool isNegative() const { return units_ < 0; }

  // The same value at another scale; digits dropped are rounded.
  // Throws std::overflow_error when the result does not fit.
  Decimal rescaled(int scale, Rounding rounding = Rounding::HalfAwayFromZero) const;
  // Rounded to at most `decimals` places (never adds places).
  Decimal rounded(int decimals, Rounding rounding = Rounding::HalfAwayFromZero) const;
  // this / divisor at the given scale. Throws std::domain_error on zero and
  // std::overflow_error when the result does not fit.
  Decimal dividedBy(const Decimal& divisor, int scale, Rounding rounding = Rounding::HalfAwayFromZero) const;
  // The integer part, truncated toward zero.
  std::int64_t integerPart() const;
  Decimal abs() const { return isNegative() ? -*this : *this; }

  // "-1234.500": the value at its own scale with '.' as separator.
  std::string toString() const;
  // For charts and ratios only; never for stored amounts.
  double toDouble() const;

  Decimal operator-() const;
  // Exact sums at the larger scale; products at the sum of the scales
  // (rounded half away from zero past 18 places). Overflow throws.
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
  Decimal& operator-=(const Decimal& other) { return *this = *this - other; }

  // Compares values: 1.5 == 1.50.
  friend bool operator==(const Decimal& a, const Decimal& b);
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

 private:
  std::int64_t units_ = 0;
  int scale_ = 0;
};

}  // namespace vexo
