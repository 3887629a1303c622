#pragma once
// The period of days both list pages ask for: its checks and its bounds.
#include <QDate>
#include <QString>
#include <optional>

#include "shared/db/value.h"

namespace vexo::mirante {

inline const QString kInitialDateInvalid = QStringLiteral("Data Inicial Inválida");
inline const QString kFinalDateInvalid = QStringLiteral("Data Final Inválida");
inline const QString kFinalBeforeInitial = QStringLiteral("Data Final deve ser Maior que Data Inicial");

struct Period {
  QDate first;
  QDate last;
  // DATA_INI: the first day at 00:00:00. DATA_FIM: the end of the last day,
  // so a moment stamped in its last second (23:59:59.5) is included. The
  // end is bound as text to keep the server's full precision (a tenth of a
  // millisecond), which a bound time of day with milliseconds would lose.
  db::Params params() const;
  // The same period for the daily summaries: DATA_INI and DATA_FIM are the
  // first and the last day.
  db::Params dayParams() const;
};

// The typed dates as a period, or the alert that refuses them: the initial
// date first, then the final one, then their order (equal days are a
// period of one day).
struct PeriodCheck {
  std::optional<Period> period;
  QString alert;
};
PeriodCheck checkPeriod(const QString& initial, const QString& final);

// Today in the short date format, as the date fields start.
QString todayText();

}  // namespace vexo::mirante
