/*
 * Turns a value into grid text according to the kind it holds. NULL is empty, numbers go through
 * the number formatter, and dates and timestamps go through the date formatter, with default
 * patterns when the format is empty. Times use the time formatter, and anything else is shown as
 * its own string.
 */
#include "shared/data/grid_column.h"

#include "base/text/format.h"

namespace vexo::data {

QString displayText(const db::Value& value, const QString& format) {
  const auto& s = value.storage();
  // NULL is checked before any kind, so a NULL never reaches a formatter.
  if (value.isNull()) return {};
  if (std::holds_alternative<Decimal>(s)) {
    const Decimal& d = std::get<Decimal>(s);
    if (!format.isEmpty()) return text::formatNumber(d, format);
    // With no format, the pattern keeps the decimal's own scale: scale 2 gives ",0." plus "00",
    // and scale 0 gives ",0".
    return text::formatNumber(d, d.scale() > 0 ? QString(",0.") + QString(d.scale(), '0') : QString(",0"));
  }
  if (std::holds_alternative<std::int64_t>(s))
    return format.isEmpty() ? QString::number(std::get<std::int64_t>(s))
                            : text::formatNumber(std::get<std::int64_t>(s), format);
  if (std::holds_alternative<QDate>(s))
    return text::formatDate(std::get<QDate>(s), format.isEmpty() ? u"dd/mm/yyyy" : QStringView(format));
  if (std::holds_alternative<QDateTime>(s))
    return text::formatDateTime(std::get<QDateTime>(s),
                                format.isEmpty() ? u"dd/mm/yyyy hh:nn:ss" : QStringView(format));
  if (std::holds_alternative<QTime>(s)) return text::formatTime(std::get<QTime>(s));
  return value.toString();
}

}  // namespace vexo::data
