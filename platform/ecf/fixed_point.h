#pragma once
// The emulated printer's numbers: amounts, quantities and unit prices kept
// at the printer's own fixed decimals, as views of the station's exact
// decimals. They are read from the digit strings and decimal texts the
// printer libraries receive.
#include <QString>
#include <compare>
#include <optional>

#include "base/text/decimal.h"
#include "base/text/format.h"

namespace vexo::ecf {

template <int Decimals>
struct Fixed {
  static constexpr qint64 kScale = [] {
    qint64 s = 1;
    for (int i = 0; i < Decimals; ++i) s *= 10;
    return s;
  }();

  qint64 units = 0;

  // A decimal text with a comma ("5,799", "1.234,56"), or plain digits whose
  // last `impliedDecimals` are decimals ("0010000" with 4 is 1). Refuses
  // negative values and decimals beyond the printer's that are not zero.
  static std::optional<Fixed> parse(const QString& text, int impliedDecimals) {
    std::optional<Decimal> value;
    QString t = text.trimmed();
    if (t.contains(u',')) {
      value = text::parseNumber(t);
    } else if (!t.isEmpty() && t.size() <= 17 && impliedDecimals >= 0 && impliedDecimals <= 9 &&
               std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
      value = Decimal(t.toLongLong(), impliedDecimals);
    }
    if (!value || value->isNegative() || value->rounded(Decimals) != *value) return std::nullopt;
    try {
      return Fixed{value->rescaled(Decimals).units()};
    } catch (const std::overflow_error&) {
      return std::nullopt;
    }
  }

  Decimal decimal() const { return Decimal(units, Decimals); }
  // "1.234,56": thousands grouped, the printer's decimals after the comma.
  QString text() const { return text::formatNumber(decimal(), pattern(true)); }
  // "1234,56": the plain form the SINTEGRA records take.
  QString plainText() const { return text::formatNumber(decimal(), pattern(false)); }

  Fixed operator+(Fixed o) const { return {units + o.units}; }
  Fixed operator-(Fixed o) const { return {units - o.units}; }
  Fixed& operator+=(Fixed o) {
    units += o.units;
    return *this;
  }
  Fixed& operator-=(Fixed o) {
    units -= o.units;
    return *this;
  }
  auto operator<=>(const Fixed&) const = default;

 private:
  static QString pattern(bool grouped) {
    return QString(grouped ? "#,##0" : "0") + (Decimals > 0 ? "." + QString(Decimals, u'0') : QString());
  }
};

using Money = Fixed<2>;
using Quantity = Fixed<4>;
using UnitPrice = Fixed<3>;

// quantity × unit price, cut (not rounded) to the cent, as the printer does.
inline Money lineTotal(Quantity q, UnitPrice p) {
  return Money{(q.decimal() * p.decimal()).rescaled(2, Rounding::TowardZero).units()};
}

}  // namespace vexo::ecf
