#include "db/sintegra_indexes.h"

#include "shared/db/transaction.h"

namespace vexo::db {

const char* const kNoteKeyExpression = "case when MODELO_NF <> '2D' or COD_PEDIDOS = 0 then COD_PEDIDOS end";

const std::vector<StationIndex>& laterIndexes() {
  static const std::vector<StationIndex> indexes{
      {"IX_PEDIDOS_DATAHORA_EMISSAO", "PEDIDOS", "DATAHORA_EMISSAO"},
      {"IX_NF_ENTRADA_RECEBIMENTO", "NF_ENTRADA", "DATAHORA_RECEBIMENTO"},
      {"IX_NF_ENTRADA_EMISSAO", "NF_ENTRADA", "DATAHORA_EMISSAO"},
      {"IX_SINTEGRA_R60_DATA_EMISSAO", "SINTEGRA_R60", "DATA_EMISSAO"},
      {"IX_SINTEGRA_GNRE_DATAHORA", "SINTEGRA_GNRE", "DATAHORA_GNRE"},
      {"IX_PRODUTOS_TIPO_NOME", "PRODUTOS", "TIPO_PRODUTO, NOME"},
      // The forecourt monitor reads a nozzle's newest fueling before each
      // recording; the island, the newest cash session on every sale.
      {"IX_BICOENC_BICO_ULTIMO", "BICOENC", "ID_BOMBA, ID_BICO, COD_BICOENC", StationIndex::Kind::Descending},
      {"IX_CAIXAOPCL_PDV_ULTIMO", "CAIXAOPCL", "CODPDV, CODCAIXAOPCL", StationIndex::Kind::Descending},
      {"IX_PEDIDOS_DATAHORA_SAIDA", "PEDIDOS", "DATAHORA_SAIDA"},
      {"IX_PEDIDOS_NOTAS", "PEDIDOS", kNoteKeyExpression, StationIndex::Kind::Computed},
      // The pickers list customers, suppliers and products by name a screen
      // at a time, from the typed name on.
      {"IX_CADASTRO_NOME", "CADASTRO", "NOME"},
      {"IX_PRODUTOS_NOME", "PRODUTOS", "NOME"},
      // The Z reduction window opens on the newest reduction.
      {"IX_SINTEGRA_R60_RECENTES", "SINTEGRA_R60", "DATA_EMISSAO, NRO_SERIE_EQP", StationIndex::Kind::Descending},
  };
  return indexes;
}

QString createStatement(const StationIndex& index) {
  switch (index.kind) {
    case StationIndex::Kind::Descending:
      return "CREATE DESCENDING INDEX " + index.name + " ON " + index.table + " (" + index.columns + ")";
    case StationIndex::Kind::Computed:
      return "CREATE INDEX " + index.name + " ON " + index.table + " COMPUTED BY (" + index.columns + ")";
    case StationIndex::Kind::Ascending:
      break;
  }
  return "CREATE INDEX " + index.name + " ON " + index.table + " (" + index.columns + ")";
}

QStringList addLaterIndexes(const Attachment& attachment) {
  QStringList added;
  Transaction transaction(attachment);
  for (const StationIndex& index : laterIndexes()) {
    if (!transaction.scalar("select 1 from RDB$INDICES where RDB$INDEX_NAME = :NAME", {{"NAME", index.name}}).isNull())
      continue;
    // Names, tables and columns come from the list above, never from outside.
    transaction.executeDdl(createStatement(index));
    transaction.commit();
    transaction.start();
    added << index.name;
  }
  transaction.commit();
  return added;
}

}  // namespace vexo::db
