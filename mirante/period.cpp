/*
 * Checks two typed dates into a Period and binds it as query parameters, either as timestamps
 * spanning whole days or as plain days for the daily summaries.
 */
#include "mirante/period.h"

#include "base/text/format.h"
#include "base/clock/clock.h"

namespace vexo::mirante {

db::Params Period::params() const {
  return {{"DATA_INI", QDateTime(first, QTime(0, 0))},
          {"DATA_FIM", last.toString(u"yyyy-MM-dd") + QStringLiteral(" 23:59:59.9999")}};
}

db::Params Period::dayParams() const { return {{"DATA_INI", first}, {"DATA_FIM", last}}; }

// The first failing check decides: with both dates unreadable, only the initial date's alert comes
// back.
PeriodCheck checkPeriod(const QString& initial, const QString& final) {
  auto first = text::parseDate(initial);
  if (!first) return {std::nullopt, kInitialDateInvalid};
  auto last = text::parseDate(final);
  if (!last) return {std::nullopt, kFinalDateInvalid};
  if (*last < *first) return {std::nullopt, kFinalBeforeInitial};
  return {Period{*first, *last}, {}};
}

QString todayText() { return text::formatDate(clock().now().date()); }

}  // namespace vexo::mirante
