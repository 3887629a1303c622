/*
 * Supports registering a printer's Z reduction, working on SINTEGRA_R60 rows. lastReduction
 * fetches the serial's highest-keyed row. proposeAfter turns that row, or its absence, into the
 * next reduction's counters. reductionExists keeps to one row per serial and day. The Decimal
 * helpers compute the gross sale, the grand total and a rate's tax.
 */
#include "retaguarda/fiscal/sintegra/z_reduction.h"

namespace vexo::fiscal {

std::optional<db::Row> lastReduction(db::Transaction& t, const QString& serial) {
  return t.selectOne(
      "Select NRO_CONTADOR_FIM, CONTADOR_REINICIO, VALOR_TOTAL_GERAL, NRO_ORDEM_EQP, NRO_CONTADOR_Z  from "
      "SINTEGRA_R60 where  COD_SINTEGRA_R60 IN (Select max(COD_SINTEGRA_R60) from SINTEGRA_R60 WHERE "
      "NRO_SERIE_EQP = :NRO_EQP)",
      {{"NRO_EQP", serial}});
}

ZProposal proposeAfter(const std::optional<db::Row>& last) {
  if (!last) return {};
  const db::Row& r = *last;
  // Worked example: a last row with NRO_CONTADOR_Z 41 and NRO_CONTADOR_FIM 1500 proposes Z 42
  // starting at 1502. The restart counter, grand total and order number carry over unchanged.
  return {.contadorZ = r["NRO_CONTADOR_Z"].toInt64() + 1,
          .inicio = r["NRO_CONTADOR_FIM"].toInt64() + 2,
          .reinicio = r["CONTADOR_REINICIO"].toInt64(),
          .totalGeral = r["VALOR_TOTAL_GERAL"].toDecimal(),
          .ordem = r["NRO_ORDEM_EQP"].toString()};
}

bool reductionExists(db::Transaction& t, const QDate& date, const QString& serial, const db::Value& except) {
  return t
      .selectOne(
          "Select COD_SINTEGRA_R60 from SINTEGRA_R60 where DATA_EMISSAO = :Data and NRO_SERIE_EQP = "
          ":NRO_EQP and (cast(:COD as integer) is null or COD_SINTEGRA_R60 <> :COD)",
          {{"Data", QDateTime(date, QTime(0, 0))}, {"NRO_EQP", serial}, {"COD", except}})
      .has_value();
}

Decimal grossSale(const QList<Decimal>& amounts) {
  Decimal sum;
  for (const Decimal& a : amounts) sum = sum + a;
  return sum;
}

Decimal grandTotal(const Decimal& baseTotal, const Decimal& storedGross, const Decimal& gross) {
  // Worked example: base 1000, stored gross 200 and new gross 250 give 1050.
  return baseTotal - storedGross + gross;
}

std::optional<int> valueWithoutRate(const QList<std::pair<Decimal, Decimal>>& rows) {
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i].first <= Decimal() && rows[i].second > Decimal()) return i + 1;
  return std::nullopt;
}

Decimal rateTax(const Decimal& rate, const Decimal& value) {
  return (rate * value).dividedBy(Decimal::fromInt(100), 4);
}

}  // namespace vexo::fiscal
