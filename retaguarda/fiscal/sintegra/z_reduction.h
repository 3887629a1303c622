#pragma once
// The rules of the Z-reduction registration apart from its window: the
// counters a new reduction of a printer takes from its last one, the gross
// sale of a day and the printer's grand total, and the one-reduction-per-day
// rule of a serial number.
#include <QDate>
#include <QList>
#include <optional>

#include "shared/db/transaction.h"

namespace vexo::fiscal {

struct ZProposal {
  qint64 contadorZ = 1;  // NRO_CONTADOR_Z
  qint64 inicio = 2;     // NRO_CONTADOR_INICIO: two after the last coupon of the previous day
  qint64 reinicio = 0;   // CONTADOR_REINICIO
  Decimal totalGeral;    // VALOR_TOTAL_GERAL, the base of the new grand total
  QString ordem;         // NRO_ORDEM_EQP
};

// The serial's reduction with the highest key (the last registered,
// whatever its date); nothing for a printer without one.
std::optional<db::Row> lastReduction(db::Transaction& transaction, const QString& serial);
// What a new reduction takes from the last one; a first reduction reads
// the missing row as zeros.
ZProposal proposeAfter(const std::optional<db::Row>& last);

// A reduction of the serial on that day other than the row `except`.
bool reductionExists(db::Transaction& transaction, const QDate& date, const QString& serial,
                     const db::Value& except = {});

// Cancellations + discount + substitution + exemption + non-incidence + ISS
// + the five rate totals.
Decimal grossSale(const QList<Decimal>& amounts);
// A new row: the previous reduction's grand total + the gross sale. An
// edited row: its stored grand total − its stored gross sale + the new one.
Decimal grandTotal(const Decimal& baseTotal, const Decimal& storedGross, const Decimal& gross);
// The first rate row (1 to 5) with a value but no rate, given as (rate,
// value) pairs: record 60A has no code for it, so the value would be
// missing from the file; nothing when every value has its rate.
std::optional<int> valueWithoutRate(const QList<std::pair<Decimal, Decimal>>& rows);
// The tax of a rate row: rate × value / 100.
Decimal rateTax(const Decimal& rate, const Decimal& value);

}  // namespace vexo::fiscal
