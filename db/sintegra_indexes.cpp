#include "db/sintegra_indexes.h"

#include "shared/db/transaction.h"

namespace vexo::db {

const std::vector<StationIndex>& laterIndexes() {
  static const std::vector<StationIndex> indexes{
      {"IX_PEDIDOS_DATAHORA_EMISSAO", "PEDIDOS", "DATAHORA_EMISSAO"},
      {"IX_NF_ENTRADA_RECEBIMENTO", "NF_ENTRADA", "DATAHORA_RECEBIMENTO"},
      {"IX_NF_ENTRADA_EMISSAO", "NF_ENTRADA", "DATAHORA_EMISSAO"},
      {"IX_SINTEGRA_R60_DATA_EMISSAO", "SINTEGRA_R60", "DATA_EMISSAO"},
      {"IX_SINTEGRA_GNRE_DATAHORA", "SINTEGRA_GNRE", "DATAHORA_GNRE"},
      {"IX_PRODUTOS_TIPO_NOME", "PRODUTOS", "TIPO_PRODUTO, NOME"},
  };
  return indexes;
}

QStringList addLaterIndexes(const Attachment& attachment) {
  QStringList added;
  Transaction transaction(attachment);
  for (const StationIndex& index : laterIndexes()) {
    if (!transaction.scalar("select 1 from RDB$INDICES where RDB$INDEX_NAME = :NAME", {{"NAME", index.name}}).isNull())
      continue;
    // Names, tables and columns come from the list above, never from outside.
    transaction.executeDdl("CREATE INDEX " + index.name + " ON " + index.table + " (" + index.columns + ")");
    transaction.commit();
    transaction.start();
    added << index.name;
  }
  transaction.commit();
  return added;
}

}  // namespace vexo::db
