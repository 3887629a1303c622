#pragma once
// The emulated printer's numbers: amounts, quantities and unit prices as
// scaled integers with the printer's own fixed decimals, parsed from the
// digit strings and decimal texts the printer libraries receive. (When the
// station's exact decimal type arrives, these can become thin views of it.)
#include <QString>
#include <compare>
#include <optional>

namespace vexo::ecf {

template <int Decimals>
struct Fixed {
  static constexpr qint64 kScale = [] {
    qint64 s = 1;
    for (int i = 0; i < Decimals; ++i) s *= 10;
    return s;
  }();

  qint64 units = 0;

  // A decimal text with a comma ("5,799", "1.234,56"), or digits whose last
  // `impliedDecimals` are decimals ("0010000" with 4 is 1). Refuses signs,
  // other characters, and decimals beyond the printer's that are not zero.
  static std::optional<Fixed> parse(const QString& text, int impliedDecimals) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QString whole = t, fraction;
    if (t.contains(u',')) {
      whole = t.section(u',', 0, 0).remove(u'.');
      fraction = t.section(u',', 1);
    } else {
      if (impliedDecimals < 0 || impliedDecimals > 9) return std::nullopt;
      whole = t.left(std::max<qsizetype>(0, t.size() - impliedDecimals));
      fraction = t.right(std::min<qsizetype>(t.size(), impliedDecimals)).rightJustified(impliedDecimals, u'0');
    }
    if ((whole.isEmpty() && fraction.isEmpty()) || !digitsOnly(whole) || !digitsOnly(fraction)) return std::nullopt;
    if (fraction.size() > Decimals) {
      if (fraction.mid(Decimals).count(u'0') != fraction.size() - Decimals) return std::nullopt;
      fraction.truncate(Decimals);
    }
    QString all = whole + fraction.leftJustified(Decimals, u'0');
    while (all.size() > 1 && all.startsWith(u'0')) all.remove(0, 1);
    if (all.size() > 17) return std::nullopt;
    return Fixed{all.toLongLong()};
  }

  // "1.234,56": thousands separated, the printer's decimals after the comma.
  QString text() const {
    qint64 whole = (units < 0 ? -units : units) / kScale, fraction = (units < 0 ? -units : units) % kScale;
    QString digits = QString::number(whole), grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
      if (i > 0 && (digits.size() - i) % 3 == 0) grouped += u'.';
      grouped += digits.at(i);
    }
    QString out = (units < 0 ? "-" : "") + grouped;
    if (Decimals > 0) out += u',' + QString::number(fraction).rightJustified(Decimals, u'0');
    return out;
  }
  // "1234,56": the plain form the SINTEGRA records take.
  QString plainText() const { return text().remove(u'.'); }

  Fixed operator+(Fixed o) const { return {units + o.units}; }
  Fixed operator-(Fixed o) const { return {units - o.units}; }
  Fixed& operator+=(Fixed o) { units += o.units; return *this; }
  Fixed& operator-=(Fixed o) { units -= o.units; return *this; }
  auto operator<=>(const Fixed&) const = default;

 private:
  static bool digitsOnly(const QString& s) {
    for (QChar c : s)
      if (c < u'0' || c > u'9') return false;
    return true;
  }
};

using Money = Fixed<2>;
using Quantity = Fixed<4>;
using UnitPrice = Fixed<3>;

// quantity × unit price, cut (not rounded) to the cent, as the printer does.
inline Money lineTotal(Quantity q, UnitPrice p) {
  return Money{q.units * p.units / (Quantity::kScale * UnitPrice::kScale / Money::kScale)};
}

}  // namespace vexo::ecf
