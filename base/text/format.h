#pragma once
// Texts of numbers and dates as the station prints and reads them, in
// Brazilian Portuguese whatever the machine's locale: "1.234,56",
// "dd/mm/yyyy". The patterns are those the programs were written with:
//
// Numbers ("###,##0.00", ",0.000", "0.00", "R$ ,0.000", "0.##;(0.##);zero"):
//   0  a digit, always shown          #  a digit, shown when significant
//   .  place of the decimal comma     ,  anywhere: group thousands with "."
//   "x" or 'x'  literal text           ;  positive;negative;zero sections
//   any other character is copied as it stands. Values are rounded half away
//   from zero to the places the pattern shows; a negative value that shows as
//   zero loses its sign.
//
// Dates and times ("dd/mm/yyyy", "dd/mm/yy hh:nn:ss", "ddmmyyyy", "mmmm"):
//   d dd ddd dddd   day, 2 digits, "seg", "segunda-feira"
//   ddddd           short date (dd/mm/yyyy)
//   m mm mmm mmmm   month, 2 digits, "jan", "janeiro" (minutes right after h)
//   yy yyyy         year         h hh  hour      n nn  minute
//   s ss            second       z zzz milliseconds
//   c               short date and, unless midnight, the long time
//   t tt            short time (hh:nn), long time (hh:nn:ss)
//   / :             date and time separators ("/" and ":")
//   "x" or 'x'      literal text; letters are case-insensitive.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

#include "base/text/decimal.h"

namespace vexo::text {

inline constexpr QChar kDecimalSeparator = u',';
inline constexpr QChar kThousandSeparator = u'.';

QString formatNumber(const Decimal& value, QStringView pattern);
QString formatNumber(std::int64_t value, QStringView pattern);
// Money with two places and grouped thousands: "1.234,56".
QString formatMoney(const Decimal& value);
// The shortest text of the value, no grouping: "12,5", "3", "-0,125".
QString formatGeneral(const Decimal& value);

QString formatDateTime(const QDateTime& value, QStringView pattern);
QString formatDate(const QDate& value, QStringView pattern = u"dd/mm/yyyy");
QString formatTime(const QTime& value, QStringView pattern = u"hh:nn:ss");

// A number typed the Brazilian way: optional sign, digits with optional "."
// between groups of three, optional "," and decimals ("1.234,56", "-0,5",
// "12"). Surrounding blanks are ignored. Empty on anything else.
std::optional<Decimal> parseNumber(QStringView text);
// "dd/mm/yyyy" or "dd/mm/yy" (years 00-49 are 20xx, 50-99 are 19xx), one or
// two digits for day and month. Empty when not a real date.
std::optional<QDate> parseDate(QStringView text);
// A date as parseDate, then optionally a blank and "hh:nn" or "hh:nn:ss".
std::optional<QDateTime> parseDateTime(QStringView text);

}  // namespace vexo::text
