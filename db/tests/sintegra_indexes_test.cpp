// The indexes that came after the first databases: on a new database, and
// added by the creation tool's upgrade to a database made before them.
#include <gtest/gtest.h>

#include "db/sintegra_indexes.h"
#include "db/testing/fresh_database.h"
#include "shared/db/db.h"

using namespace vexo::db;

namespace {

QStringList indexesOf(Attachment& db) {
  Transaction tr(db);
  QStringList names;
  for (const StationIndex& index : laterIndexes())
    for (const Row& row : tr.select("select trim(RDB$RELATION_NAME) T, trim(S.RDB$FIELD_NAME) C from RDB$INDICES I "
                                    "join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                                    "where I.RDB$INDEX_NAME = :N order by S.RDB$FIELD_POSITION",
                                    {{"N", index.name}}))
      names << index.name + " " + row["T"].toString() + "(" + row["C"].toString() + ")";
  tr.commit();
  return names;
}

TEST(SintegraIndexes, ANewDatabaseHasThemAndAnOlderOneGetsThemOnce) {
  vexo::db::testing::FreshDatabase fresh;
  Attachment db = Attachment::connect(fresh.embedded());
  const QStringList all{"IX_PEDIDOS_DATAHORA_EMISSAO PEDIDOS(DATAHORA_EMISSAO)",
                        "IX_NF_ENTRADA_RECEBIMENTO NF_ENTRADA(DATAHORA_RECEBIMENTO)",
                        "IX_NF_ENTRADA_EMISSAO NF_ENTRADA(DATAHORA_EMISSAO)",
                        "IX_SINTEGRA_R60_DATA_EMISSAO SINTEGRA_R60(DATA_EMISSAO)",
                        "IX_SINTEGRA_GNRE_DATAHORA SINTEGRA_GNRE(DATAHORA_GNRE)",
                        "IX_PRODUTOS_TIPO_NOME PRODUTOS(TIPO_PRODUTO)",
                        "IX_PRODUTOS_TIPO_NOME PRODUTOS(NOME)"};
  EXPECT_EQ(indexesOf(db), all);
  EXPECT_TRUE(addLaterIndexes(db).isEmpty()) << "nothing to add";

  {  // as a database made before them
    Transaction tr(db);
    for (const char* name : {"IX_PEDIDOS_DATAHORA_EMISSAO", "IX_SINTEGRA_GNRE_DATAHORA"})
      tr.executeDdl(QStringLiteral("DROP INDEX ") + name);
    tr.commit();
  }
  EXPECT_EQ(addLaterIndexes(db), (QStringList{"IX_PEDIDOS_DATAHORA_EMISSAO", "IX_SINTEGRA_GNRE_DATAHORA"}));
  EXPECT_EQ(indexesOf(db), all);
  db.close();
}

}  // namespace
