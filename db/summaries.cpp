/*
 * Keeps the daily summary tables RESUMO_BICOENC and RESUMO_PEDIDOS_ITENS: it installs them from
 * the built-in script, drops either form of them, fills them from the base tables and compacts
 * them. addSummaries asks hasSummaries and hasEarlierSummaries, drops an earlier form through
 * dropSummaries, then runs the script and fillSummaries, in that order. The filling inserts slot 0
 * rows equal to the base rows less what the summary rows already hold, so nothing is counted
 * twice. compactSummaries reads the days that have rows of slot 0 or more, then folds each day in
 * its own snapshot transaction with statements built from kTables.
 */
#include "db/summaries.h"

#include "db/station_database.h"
#include <QStringList>

#include "shared/db/error.h"
#include "shared/db/transaction.h"

namespace vexo::db {
namespace {

// Slot 0 receives, per day and keys, the snapshot's rows less the summary
// rows the snapshot already sees (when not all nothing); together with the
// triggers' rows this sums every row once.
const char* const kFillFuelings = R"(
insert into RESUMO_BICOENC (DIA, SLOT, ID_BOMBA, ID_PRODUTOS, COD_FRENTISTA, PRODUTOS_DESC, PRECO,
                            OPERACOES, LITROS, N_LITROS, DINHEIRO, N_DINHEIRO)
select DIA, 0, ID_BOMBA, ID_PRODUTOS, COD_FRENTISTA, PRODUTOS_DESC, PRECO,
       sum(OPERACOES), sum(LITROS), sum(N_LITROS), sum(DINHEIRO), sum(N_DINHEIRO)
from (select cast(DATAHORA as date) DIA, ID_BOMBA, ID_PRODUTOS, COD_FRENTISTA, PRODUTOS_DESC, PRECO,
             1 OPERACOES, coalesce(LITROS, 0) LITROS, iif(LITROS is null, 0, 1) N_LITROS,
             coalesce(DINHEIRO, 0) DINHEIRO, iif(DINHEIRO is null, 0, 1) N_DINHEIRO
      from BICOENC where DATAHORA is not null
      union all
      select DIA, ID_BOMBA, ID_PRODUTOS, COD_FRENTISTA, PRODUTOS_DESC, PRECO,
             -OPERACOES, -LITROS, -N_LITROS, -DINHEIRO, -N_DINHEIRO
      from RESUMO_BICOENC)
group by DIA, ID_BOMBA, ID_PRODUTOS, COD_FRENTISTA, PRODUTOS_DESC, PRECO
having sum(OPERACOES) <> 0 or sum(LITROS) <> 0 or sum(N_LITROS) <> 0 or sum(DINHEIRO) <> 0 or sum(N_DINHEIRO) <> 0)";

// Same scheme as kFillFuelings for sold items. Each PEDIDOS_ITENS row with a DATAHORA counts as 1
// item, with null amounts taken as 0. The N_ columns count the non-null values, and the having
// clause drops groups whose difference is all zero. Example: a key with 3 rows of 10 each, where
// the summary already holds 2 items and 20, gets a slot 0 row of 1 item and 10.
const char* const kFillSales = R"(
insert into RESUMO_PEDIDOS_ITENS (DIA, SLOT, COD_PRODUTOS, PRODUTO, PRC_VENDA,
                                  ITENS, QUANTIDADE, N_QUANTIDADE, SUBTOTAL, N_SUBTOTAL)
select DIA, 0, COD_PRODUTOS, PRODUTO, PRC_VENDA,
       sum(ITENS), sum(QUANTIDADE), sum(N_QUANTIDADE), sum(SUBTOTAL), sum(N_SUBTOTAL)
from (select cast(DATAHORA as date) DIA, COD_PRODUTOS, PRODUTO, PRC_VENDA,
             1 ITENS, coalesce(QUANTIDADE, 0) QUANTIDADE, iif(QUANTIDADE is null, 0, 1) N_QUANTIDADE,
             coalesce(SUBTOTAL, 0) SUBTOTAL, iif(SUBTOTAL is null, 0, 1) N_SUBTOTAL
      from PEDIDOS_ITENS where DATAHORA is not null
      union all
      select DIA, COD_PRODUTOS, PRODUTO, PRC_VENDA, -ITENS, -QUANTIDADE, -N_QUANTIDADE, -SUBTOTAL, -N_SUBTOTAL
      from RESUMO_PEDIDOS_ITENS)
group by DIA, COD_PRODUTOS, PRODUTO, PRC_VENDA
having sum(ITENS) <> 0 or sum(QUANTIDADE) <> 0 or sum(N_QUANTIDADE) <> 0 or sum(SUBTOTAL) <> 0 or sum(N_SUBTOTAL) <> 0)";

// What the merge folds: a summary table, the keys it groups by and the
// amounts it sums.
struct SummaryTable {
  // Name of the summary table, pasted into the SQL text.
  const char* name;
  // Comma-separated key columns, pasted as SQL text into both the insert's column list and its
  // group by.
  const char* keys;
  // Amount columns: each is summed, and each is tested for nonzero to decide whether a key keeps a
  // row.
  std::vector<const char*> amounts;
};

// The columns here must match those the fill statements write; compactSummaries runs the merge
// statements of these entries in this order.
const SummaryTable kTables[] = {
    {"RESUMO_BICOENC",
     "ID_BOMBA, ID_PRODUTOS, COD_FRENTISTA, PRODUTOS_DESC, PRECO",
     {"OPERACOES", "LITROS", "N_LITROS", "DINHEIRO", "N_DINHEIRO"}},
    {"RESUMO_PEDIDOS_ITENS",
     "COD_PRODUTOS, PRODUTO, PRC_VENDA",
     {"ITENS", "QUANTIDADE", "N_QUANTIDADE", "SUBTOTAL", "N_SUBTOTAL"}},
};

// One row per keys for the day, marked with minus this transaction, then
// the day's other rows (the ones just summed) go. Keys whose rows cancel
// out keep no row.
std::vector<QString> mergeStatements(const SummaryTable& t) {
  // sums becomes the select list of totals; anyLeft is joined with "or", so a key keeps its folded
  // row when any one amount is nonzero.
  QStringList sums, anyLeft;
  for (const char* amount : t.amounts) {
    sums << QStringLiteral("sum(%1)").arg(QLatin1String(amount));
    anyLeft << QStringLiteral("sum(%1) <> 0").arg(QLatin1String(amount));
  }
  // Placeholders for the insert: %1 is the table, %2 the keys, %3 the amount columns, %4 their
  // sums and %5 the having test.
  const QString name = QLatin1String(t.name), keys = QLatin1String(t.keys);
  QStringList amounts;
  for (const char* amount : t.amounts) amounts << QLatin1String(amount);
  // The folded rows carry SLOT = -current_transaction so the delete can tell them from every other
  // row of the day. In a concurrency transaction the delete removes only rows this snapshot saw,
  // the same ones the insert summed. Example: three rows of 1 operation and 10 litres become one
  // row of 3 and 30.
  return {QStringLiteral("insert into %1 (DIA, SLOT, %2, %3) select DIA, -current_transaction, %2, %4 from %1 "
                         "where DIA = :DIA group by DIA, %2 having %5")
              .arg(name, keys, amounts.join(u", "), sums.join(u", "), anyLeft.join(u" or ")),
          QStringLiteral("delete from %1 where DIA = :DIA and SLOT <> -current_transaction").arg(name)};
}

// Deltas (and the upgrade's rows) are the rows of a slot from 0 up.
const char* const kDaysToFold =
    "select DIA from RESUMO_BICOENC where SLOT >= 0 union select DIA from RESUMO_PEDIDOS_ITENS where SLOT >= 0";

// Counts the catalog rows whose column equals name, with name passed as a parameter. table and
// column are pasted into the text, and every caller passes literals for them.
bool exists(Transaction& t, const char* table, const char* column, const char* name) {
  return t.scalar(QStringLiteral("select count(*) from %1 where %2 = :NAME")
                      .arg(QLatin1String(table), QLatin1String(column)),
                  {{"NAME", QString::fromLatin1(name)}})
             .toInt() > 0;
}

}  // namespace

extern const char* const kSummariesScript;  // generated from db/summaries.sql

// The function-local static converts the UTF-8 text once, on the first call, and returns the same
// QString afterwards.
const QString& summariesScript() {
  static const QString script = QString::fromUtf8(kSummariesScript);
  return script;
}

// True only when both tables are in RDB$RELATIONS; either one alone gives false.
bool hasSummaries(const Attachment& attachment) {
  Transaction t(attachment);
  return t.scalar(
              "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME in ('RESUMO_BICOENC', "
              "'RESUMO_PEDIDOS_ITENS')")
             .toInt() == 2;
}

// The earlier form updated a row of the writer's connection through these.
bool hasEarlierSummaries(const Attachment& attachment) {
  // The earlier form is recognized by the RESUMO_BICOENC_SOMA procedure alone.
  Transaction t(attachment);
  return exists(t, "RDB$PROCEDURES", "RDB$PROCEDURE_NAME", "RESUMO_BICOENC_SOMA");
}

// No summaries gives Added; the current form gives None and nothing runs; the earlier form is
// dropped and built again as Rebuilt.
SummariesChange addSummaries(const Attachment& attachment) {
  SummariesChange change = SummariesChange::Added;
  if (hasSummaries(attachment)) {
    if (!hasEarlierSummaries(attachment)) return SummariesChange::None;
    dropSummaries(attachment);
    change = SummariesChange::Rebuilt;
  }
  // The script must run before the fill, which inserts into the tables the script makes.
  runScript(attachment, summariesScript());
  fillSummaries(attachment);
  return change;
}

void dropSummaries(const Attachment& attachment) {
  struct Object {
    const char* kind;
    const char* catalog;
    const char* column;
    const char* name;
  };
  // Triggers come first, then procedures, then tables and the index, so each object is dropped
  // before those it may refer to.
  static const Object objects[] = {
      {"trigger", "RDB$TRIGGERS", "RDB$TRIGGER_NAME", "AIUD_RESUMO_BICOENC"},
      {"trigger", "RDB$TRIGGERS", "RDB$TRIGGER_NAME", "AIUD_RESUMO_PEDIDOS_ITENS"},
      {"procedure", "RDB$PROCEDURES", "RDB$PROCEDURE_NAME", "RESUMO_BICOENC_SOMA"},
      {"procedure", "RDB$PROCEDURES", "RDB$PROCEDURE_NAME", "RESUMO_PEDIDOS_ITENS_SOMA"},
      {"procedure", "RDB$PROCEDURES", "RDB$PROCEDURE_NAME", "RESUMO_BICOENC_DELTA"},
      {"procedure", "RDB$PROCEDURES", "RDB$PROCEDURE_NAME", "RESUMO_PEDIDOS_ITENS_DELTA"},
      {"table", "RDB$RELATIONS", "RDB$RELATION_NAME", "RESUMO_BICOENC"},
      {"table", "RDB$RELATIONS", "RDB$RELATION_NAME", "RESUMO_PEDIDOS_ITENS"},
      {"index", "RDB$INDICES", "RDB$INDEX_NAME", "IX_PEDIDOS_ITENS_DATAHORA"},
  };
  // Each object gets its own committed transaction. The existence check skips objects absent in
  // either form, so the list fits both old and new databases.
  for (const Object& o : objects) {
    Transaction t(attachment);
    if (exists(t, o.catalog, o.column, o.name))
      t.executeDdl(QStringLiteral("drop %1 %2").arg(QLatin1String(o.kind), QLatin1String(o.name)));
    t.commit();
  }
}

void fillSummaries(const Attachment& attachment) {
  // One concurrency snapshot for both inserts, so the base rows and the summary rows subtracted
  // from them are read at the same moment.
  Transaction fill(attachment, TransactionOptions::concurrency());
  fill.execute(kFillFuelings);
  fill.execute(kFillSales);
  fill.commit();
}

CompactReport compactSummaries(const Attachment& attachment) {
  // The days are read and the reading committed before any merge; a day whose first rows of slot 0
  // or more come later waits for the next call.
  std::vector<QDate> days;
  {
    Transaction t(attachment, TransactionOptions::concurrency());
    for (const Row& row : t.select(kDaysToFold)) days.push_back(row[0].toDate());
    t.commit();
  }
  // Built once per process: the two statements of each table in kTables, four in all, each bound
  // to :DIA.
  static const auto statements = [] {
    std::vector<QString> all;
    for (const SummaryTable& table : kTables)
      for (QString& sql : mergeStatements(table)) all.push_back(std::move(sql));
    return all;
  }();
  CompactReport report;
  // Each day has its own transaction. A lock conflict rolls that day back and counts it as
  // skipped. Any other DbError rolls it back and is rethrown, leaving the days already merged
  // committed.
  for (const QDate& day : days) {
    Transaction merge(attachment, TransactionOptions::concurrency());
    try {
      for (const QString& sql : statements) merge.execute(sql, {{"DIA", day}});
      merge.commit();
      ++report.days;
    } catch (const DbError& e) {
      merge.rollback();
      if (!e.isLockConflict()) throw;
      ++report.skipped;  // another merge folds it
    }
  }
  return report;
}

}  // namespace vexo::db
