// Datasets, their grid model and entry binder against a real database.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableView>

#include "db/testing/fresh_database.h"
#include "shared/data/dataset.h"
#include "shared/data/dataset_model.h"
#include "shared/data/field_binder.h"
#include "shared/db/error.h"

using namespace vexo;
using namespace vexo::data;

namespace {

// Fixture and tests for datasets, their grid model and field binder, run against a fresh database
// per test. Each test gets one attachment and one open transaction, built in declaration order:
// database, then attachment, then transaction. count() reads through a second attachment with its
// own transaction, so it sees only committed rows. That lets a test tell rows the server holds
// apart from rows that are only cached in a dataset or still uncommitted in the fixture's
// transaction.
class DatasetTest : public ::testing::Test {
 protected:
  db::testing::FreshDatabase database;
  db::Attachment attachment = db::Attachment::connect(database.embedded());
  db::Transaction transaction{attachment};

  // Runs a scalar query on a separate attachment, so only data committed by the fixture's
  // transaction is counted; the inner transaction is never committed.
  int count(const QString& sql) {
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    return t.scalar(sql).toInt();
  }
};

// With cachedUpdates on, append, edit and post change only the dataset's rows; nothing reaches the
// server until applyUpdates().
TEST_F(DatasetTest, CachedRowsWaitUntilAppliedAndCanBeForgotten) {
  Dataset groups("DstGrupoP", "select * from GRUPOP ORDER BY NOME", {.table = "GRUPOP", .cachedUpdates = true});
  groups.setTransaction(&transaction);
  groups.open();
  for (const char* name : {"Lubrificantes", "Bebidas"}) {
    groups.append();
    groups.setField("NOME", name);
    groups.post();
  }
  groups.first();
  groups.edit();
  groups.setField("NOME", "Lubrificantes e Aditivos");  // edited before it was ever written
  groups.post();
  EXPECT_TRUE(groups.hasPendingUpdates());
  // Committing here sends nothing: the two cached rows are still only in the dataset, so the
  // server count stays 0.
  transaction.commitRetaining();
  EXPECT_EQ(count("select count(*) from GRUPOP where CODGRUPOP > 0"), 0);

  // Applying writes the edited text as the first row's only value, so the server stores one row
  // with the new name and no row with the old one.
  groups.applyUpdates();
  transaction.commitRetaining();
  EXPECT_EQ(count("select count(*) from GRUPOP where NOME = 'Lubrificantes e Aditivos'"), 1);
  EXPECT_EQ(count("select count(*) from GRUPOP where CODGRUPOP > 0"), 2);
  EXPECT_GT(groups.keyValue().toInt64(), 0) << "the row shows the key the server stored";

  // A cached delete drops the row from the fetched rows at once (2 to 1); cancelUpdates() throws
  // away that pending delete.
  groups.remove();
  EXPECT_EQ(groups.fetchedRowCount(), 1);
  groups.cancelUpdates();
  EXPECT_EQ(groups.fetchedRowCount(), 2) << "the forgotten delete shows the row again";
}

// The detail's :COD_BOMBA parameter is filled from the master's current COD_BOMBA, so moving the
// master re-queries the nozzles.
TEST_F(DatasetTest, DetailFollowsItsMasterAndLocateComparesValues) {
  transaction.execute("insert into BOMBA (ID_BOMBA, QNT_BICO) values (1, 0)");
  transaction.execute("insert into BOMBA (ID_BOMBA, QNT_BICO) values (2, 0)");
  // The nozzle takes its COD_BOMBA from pump 2's stored row, so only pump 2 has a nozzle.
  transaction.execute(
      "insert into BICO (COD_BOMBA, ID_BICO, COD_TANQUE, COD_FRENTISTA) "
      "select COD_BOMBA, 1, -1, -1 from BOMBA where ID_BOMBA = 2");
  Dataset pumps("DstBomba", "select * from BOMBA order by ID_BOMBA", {.table = "BOMBA"});
  Dataset nozzles("DstBico", "select * from BICO where COD_BOMBA = :COD_BOMBA", {.table = "BICO"});
  pumps.setTransaction(&transaction);
  nozzles.setTransaction(&transaction);
  nozzles.setMaster(&pumps, "COD_BOMBA");
  pumps.open();
  nozzles.open();
  // After open the master sits on pump 1, which has no nozzles, so the detail fetches 0 rows.
  EXPECT_EQ(nozzles.fetchedRowCount(), 0);
  // The string "2" matches the integer column, so locate compares values rather than their types;
  // the detail then follows to pump 2's single nozzle.
  EXPECT_TRUE(pumps.locate("ID_BOMBA", db::Value("2")));
  EXPECT_EQ(nozzles.fetchedRowCount(), 1);
  EXPECT_FALSE(pumps.locate("ID_BOMBA", 9));
  // Row 1 is pump 2 (rows count from 0), where the successful locate left the master.
  EXPECT_EQ(pumps.currentRow(), 1) << "no move when nothing matches";
  EXPECT_THROW(pumps.setField("OBS", "x"), db::DbError) << "not editing";
}

// The model maps fields to a header and a display mask; the binder maps line edits to fields.
TEST_F(DatasetTest, GridAndEntriesShowAndTakeBrazilianValues) {
  Dataset fuels("DstProdCombustivel", "select * from PRODUTOS where TIPO_PRODUTO = 1", {.table = "PRODUTOS"});
  fuels.setTransaction(&transaction);
  fuels.open();
  DatasetModel model(&fuels, {{"NOME", "Nome", ""}, {"PRC_VENDA", "Preço", "###,##0.000"}});
  QLineEdit name, price;
  FieldBinder binder(&fuels);
  binder.bind(&name, "NOME");
  binder.bind(&price, "PRC_VENDA");

  fuels.append();
  name.setText("DIESEL S10");
  // The entry uses '.' for grouping and ',' for decimals, so "1.234,5" is read as 1234.5.
  price.setText("1.234,5");
  // Copies both entries into the record being appended; the other columns are set directly before
  // post.
  binder.updateRecord();
  fuels.setField("EST_ATUAL", Decimal(0, 0));
  fuels.setField("EST_MIN", Decimal(0, 0));
  fuels.setField("APR_UND", "LT");
  fuels.setField("ENABLE_NUMSERIE", 0);
  fuels.setField("TIPO_PRODUTO", 1);
  fuels.setField("REFERENCIA", "3");
  fuels.post();
  EXPECT_EQ(model.rowCount(), 1);
  // The mask "###,##0.000" shows 1234.5 with grouping and three decimals: "1.234,500".
  EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), "1.234,500");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Preço");
  EXPECT_EQ(binder.parse("PRC_VENDA", "abc"), std::nullopt);
  EXPECT_EQ(binder.parse("PRC_VENDA", ""), db::Value()) << "an empty entry is NULL";
  EXPECT_EQ(binder.parse("COD_ECF", "2,5"), std::nullopt) << "an integer field takes no fraction";
  // After the post the entry itself is rewritten in the mask's format.
  EXPECT_EQ(price.text(), "1.234,500");
}

}  // namespace
