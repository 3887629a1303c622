// The sample station leaves a database the programs can go on with: the
// registrations carry their own keys, and the next insert that asks a
// generator must still get a free one.
#include <gtest/gtest.h>

#include "db/testing/fresh_database.h"
#include "mirante/sample/sample_station.h"
#include "shared/db/transaction.h"

namespace vexo::mirante::sample {
namespace {

TEST(SampleStation, EveryGeneratorEndsPastItsTablesKeys) {
  db::testing::FreshDatabase fresh;
  auto database = db::Attachment::connect(fresh.embedded());
  {
    db::Transaction t(database);
    registerStation(t);
    addMovement(t, {QDate(2024, 3, 1), 1, 5, 3, 7});
    t.commit();
  }
  db::Transaction t(database);
  const auto keys = t.select(
      "select trim(r.rdb$relation_name), trim(f.rdb$field_name) from rdb$relations r "
      "join rdb$relation_fields f on f.rdb$relation_name = r.rdb$relation_name and f.rdb$field_position = 0 "
      "where r.rdb$system_flag = 0 and r.rdb$view_blr is null "
      "and r.rdb$relation_name not starting with 'RESUMO_'");  // the daily summaries have no key of their own
  ASSERT_GT(keys.size(), 20u);
  for (const db::Row& row : keys) {
    const QString table = row[0].toString(), key = row[1].toString();
    const auto largest = t.scalar("select coalesce(max(" + key + "), 0) from " + table).toInt64();
    EXPECT_GE(t.scalar("select gen_id(G" + key + ", 0) from rdb$database").toInt64(), largest) << table.toStdString();
  }
  // What the back office does first on the demo: new registrations without a key.
  for (
      const char* insert :
      {"insert into FRENTISTA (ID_FRENTISTA, NOME, COMISSAO) values (4, 'NOVO', 0)",
       "insert into PRODUTOS (REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, APR_UND, TIPO_PRODUTO) "
       "values ('NOVO1', 'NOVO', 0, 1, 0, 0, 'UN', 0)",
       "insert into TANQUE (ID_TANQUE, LITROS, LITROS_ATUAL, COD_PRODUTOS) values (9, 1000, 0, 1)",
       "insert into BOMBA (ID_BOMBA, QNT_BICO) values (9, 1)",
       "insert into BICO (COD_BOMBA, COD_TANQUE, ID_BICO, COD_PRODUTOS) values (1, 1, 3, 1)"})
    EXPECT_NO_THROW(t.execute(insert)) << insert;
}

TEST(SampleStation, GeneratorsAlreadyAheadStayWhereTheyAre) {
  db::testing::FreshDatabase fresh;
  auto database = db::Attachment::connect(fresh.embedded());
  db::Transaction t(database);
  t.scalar("select gen_id(GCOD_FRENTISTA, 500) from rdb$database");
  registerStation(t);
  EXPECT_EQ(t.scalar("select gen_id(GCOD_FRENTISTA, 0) from rdb$database").toInt64(), 500);
  EXPECT_GE(t.scalar("select gen_id(GCOD_BICO, 0) from rdb$database").toInt64(), 42);
}

}  // namespace
}  // namespace vexo::mirante::sample
