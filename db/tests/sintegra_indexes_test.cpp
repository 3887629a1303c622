// The indexes that came after the first databases: on a new database, and
// added by the creation tool's upgrade to a database made before them.
#include <gtest/gtest.h>

#include "db/sintegra_indexes.h"
#include "db/testing/fresh_database.h"
#include "shared/db/db.h"

using namespace vexo::db;

namespace {

// For each index laterIndexes names, gives one string per segment, such as 'IX_PRODUTOS_NOME
// PRODUTOS(NOME)', with ' desc' when RDB$INDEX_TYPE is 1. An expression index also gives a
// 'computed by' string. An index missing from the database adds nothing. The list follows
// laterIndexes, then segment position, so comparing it with an expected list checks order too.
QStringList indexesOf(Attachment& db) {
  Transaction tr(db);
  QStringList names;
  for (const StationIndex& index : laterIndexes()) {
    const std::optional<Row> made = tr.selectOne(
        "select trim(RDB$RELATION_NAME) T, coalesce(RDB$INDEX_TYPE, 0) DESCENDING, "
        "RDB$EXPRESSION_SOURCE E from RDB$INDICES where RDB$INDEX_NAME = :N",
        {{"N", index.name}});
    if (!made) continue;
    // RDB$INDEX_TYPE may be NULL for an ascending index, hence the coalesce to 0.
    const QString table = (*made)["T"].toString(), order = (*made)["DESCENDING"].toInt() == 1 ? " desc" : "";
    if (!(*made)["E"].isNull()) names << index.name + " " + table + " computed by " + (*made)["E"].toString();
    for (const Row& row : tr.select("select trim(RDB$FIELD_NAME) C from RDB$INDEX_SEGMENTS "
                                    "where RDB$INDEX_NAME = :N order by RDB$FIELD_POSITION",
                                    {{"N", index.name}}))
      names << index.name + " " + table + "(" + row["C"].toString() + ")" + order;
  }
  tr.commit();
  return names;
}

// A fresh database already has every later index, so the upgrade adds none. After four are
// dropped, it must add exactly those four, in list order, and leave the same index definitions as
// a new database.
TEST(SintegraIndexes, ANewDatabaseHasThemAndAnOlderOneGetsThemOnce) {
  vexo::db::testing::FreshDatabase fresh;
  Attachment db = Attachment::connect(fresh.embedded());
  const QStringList all{"IX_PEDIDOS_DATAHORA_EMISSAO PEDIDOS(DATAHORA_EMISSAO)",
                        "IX_NF_ENTRADA_RECEBIMENTO NF_ENTRADA(DATAHORA_RECEBIMENTO)",
                        "IX_NF_ENTRADA_EMISSAO NF_ENTRADA(DATAHORA_EMISSAO)",
                        "IX_SINTEGRA_R60_DATA_EMISSAO SINTEGRA_R60(DATA_EMISSAO)",
                        "IX_SINTEGRA_GNRE_DATAHORA SINTEGRA_GNRE(DATAHORA_GNRE)",
                        "IX_PRODUTOS_TIPO_NOME PRODUTOS(TIPO_PRODUTO)",
                        "IX_PRODUTOS_TIPO_NOME PRODUTOS(NOME)",
                        "IX_BICOENC_BICO_ULTIMO BICOENC(ID_BOMBA) desc",
                        "IX_BICOENC_BICO_ULTIMO BICOENC(ID_BICO) desc",
                        "IX_BICOENC_BICO_ULTIMO BICOENC(COD_BICOENC) desc",
                        "IX_CAIXAOPCL_PDV_ULTIMO CAIXAOPCL(CODPDV) desc",
                        "IX_CAIXAOPCL_PDV_ULTIMO CAIXAOPCL(CODCAIXAOPCL) desc",
                        "IX_PEDIDOS_DATAHORA_SAIDA PEDIDOS(DATAHORA_SAIDA)",
                        "IX_PEDIDOS_NOTAS PEDIDOS computed by (case when MODELO_NF <> '2D' or COD_PEDIDOS = 0 then "
                        "COD_PEDIDOS end)",
                        "IX_CADASTRO_NOME CADASTRO(NOME)",
                        "IX_PRODUTOS_NOME PRODUTOS(NOME)",
                        "IX_SINTEGRA_R60_RECENTES SINTEGRA_R60(DATA_EMISSAO) desc",
                        "IX_SINTEGRA_R60_RECENTES SINTEGRA_R60(NRO_SERIE_EQP) desc"};
  EXPECT_EQ(indexesOf(db), all);
  EXPECT_TRUE(addLaterIndexes(db).isEmpty()) << "nothing to add";

  {  // as a database made before them
    Transaction tr(db);
    for (const char* name :
         {"IX_PEDIDOS_DATAHORA_EMISSAO", "IX_SINTEGRA_GNRE_DATAHORA", "IX_BICOENC_BICO_ULTIMO", "IX_PEDIDOS_NOTAS"})
      tr.executeDdl(QStringLiteral("DROP INDEX ") + name);
    // The drops are committed so that addLaterIndexes sees a database without them.
    tr.commit();
  }
  EXPECT_EQ(addLaterIndexes(db), (QStringList{"IX_PEDIDOS_DATAHORA_EMISSAO", "IX_SINTEGRA_GNRE_DATAHORA",
                                              "IX_BICOENC_BICO_ULTIMO", "IX_PEDIDOS_NOTAS"}));
  EXPECT_EQ(indexesOf(db), all);
  db.close();
}

}  // namespace
