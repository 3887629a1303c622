#pragma once
// What a listing's IMPRIMIR prints, for tests that hold it against SQL: the
// amounts of its detail lines.
#include <QRegularExpression>

#include "base/text/decimal.h"

namespace vexo::fiscal::testing {

// A number as a report prints it ("3.451,50") in SQL's form ("3451.50").
inline QString plainNumber(QString printed) { return printed.remove('.').replace(',', '.'); }

struct PrintedLines {
  qint64 count = 0;
  QString sum;  // "31375.00", as SQL casts a numeric(18, 2) to text
};

// The lines of a report's text that Detail matches, and the sum of the
// amounts its first group captures.
inline PrintedLines printedLines(const QString& text, const QRegularExpression& detail) {
  qint64 count = 0;
  Decimal sum(0, 2);
  for (const QString& line : text.split('\n'))
    if (const auto m = detail.match(line); m.hasMatch()) {
      ++count;
      sum += Decimal::parse(plainNumber(m.captured(1)).toStdString()).value_or(Decimal());
    }
  return {count, QString::fromStdString(sum.toString())};
}

}  // namespace vexo::fiscal::testing
