#include "db/summaries.h"

#include "db/station_database.h"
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

}  // namespace

extern const char* const kSummariesScript;  // generated from db/summaries.sql

const QString& summariesScript() {
  static const QString script = QString::fromUtf8(kSummariesScript);
  return script;
}

bool hasSummaries(const Attachment& attachment) {
  Transaction t(attachment);
  return t.scalar("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME in ('RESUMO_BICOENC', "
                  "'RESUMO_PEDIDOS_ITENS')")
             .toInt() == 2;
}

bool addSummaries(const Attachment& attachment) {
  if (hasSummaries(attachment)) return false;
  runScript(attachment, summariesScript());
  fillSummaries(attachment);
  return true;
}

void fillSummaries(const Attachment& attachment) {
  Transaction fill(attachment, TransactionOptions::concurrency());
  fill.execute(kFillFuelings);
  fill.execute(kFillSales);
  fill.commit();
}

}  // namespace vexo::db
