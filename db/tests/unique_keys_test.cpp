// The unique keys of forecourt numbers and product references: in the
// creation script, and added by the creation tool to an older database once
// it has listed the rows that share a value.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "db/testing/fresh_database.h"
#include "db/unique_keys.h"
#include "shared/db/db.h"

using namespace vexo::db;
using vexo::db::testing::FreshDatabase;

namespace {

// One parameter per unique key. name becomes the test's suffix, and constraint is the name the
// refusal must report.
struct TwiceCase {
  const char* name;
  const char* insert;  // run twice
  const char* constraint;
};

class UniqueKeyTest : public ::testing::TestWithParam<TwiceCase> {};

// Pump 1 goes in first so the nozzle case's insert-select finds a pump to attach to. The pump case
// itself uses number 2, so its first insert is accepted. The second insert must fail with a unique
// violation naming the expected constraint, and the rollback discards everything.
TEST_P(UniqueKeyTest, TheSecondRowWithTheSameValueIsRefused) {
  FreshDatabase fresh;
  Attachment db = Attachment::connect(fresh.embedded());
  {
    Transaction tr(db);
    tr.execute("insert into BOMBA (ID_BOMBA, QNT_BICO) values (1, 0)");
    tr.execute(GetParam().insert);
    try {
      tr.execute(GetParam().insert);
      ADD_FAILURE() << "stored twice";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.isUniqueViolation()) << e.message().toStdString();
      EXPECT_EQ(e.violatedConstraint(), GetParam().constraint);
    }
    tr.rollback();
  }
  db.close();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, UniqueKeyTest,
    ::testing::Values(
        TwiceCase{"PumpNumber", "insert into BOMBA (ID_BOMBA, QNT_BICO) values (2, 0)", "UQ_BOMBA_ID_BOMBA"},
        TwiceCase{"TankNumber", "insert into TANQUE (ID_TANQUE, LITROS) values (1, 100)", "UQ_TANQUE_ID_TANQUE"},
        TwiceCase{"NozzleNumberOfAPump",
                  "insert into BICO (COD_BOMBA, ID_BICO, COD_TANQUE, COD_FRENTISTA) "
                  "select COD_BOMBA, 1, -1, -1 from BOMBA where ID_BOMBA = 1",
                  "UQ_BICO_BOMBA_ID_BICO"},
        TwiceCase{"ProductReference",
                  "insert into PRODUTOS (REFERENCIA, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
                  "APR_UND) values ('GC', 0, 1, 0, 0, 'Lt')",
                  "UQ_PRODUTOS_REFERENCIA"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the creation tool with --upgrade on the database file and waits up to 120 seconds. It
// returns the tool's exit code, with stdout and stderr merged into output.
int runUpgrade(const FreshDatabase& fresh, QString* output) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(VEXO_CREATEDB, {"--upgrade", QString::fromStdString(fresh.file().string())});
  tool.waitForFinished(120000);
  *output = QString::fromUtf8(tool.readAll());
  return tool.exitCode();
}

TEST(UniqueKeysUpgrade, ListsTheDuplicatesAddsTheCleanKeysAndTheRestOnceMended) {
  FreshDatabase fresh;
  // A database made before the keys: two pumps numbered 3, a pump with
  // two nozzles numbered 1; its tanks are in order.
  {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    // Dropping every key first is what lets the duplicate rows below be stored. The drops are
    // committed, and the transaction restarted, before the rows go in.
    for (const UniqueKey& key : stationUniqueKeys())
      tr.executeDdl("ALTER TABLE " + key.table + " DROP CONSTRAINT " + key.name);
    tr.commit();
    tr.start();
    tr.execute("insert into BOMBA (COD_BOMBA, ID_BOMBA, QNT_BICO) values (11, 3, 0)");
    tr.execute("insert into BOMBA (COD_BOMBA, ID_BOMBA, QNT_BICO) values (12, 3, 0)");
    tr.execute("insert into BICO (COD_BICO, COD_BOMBA, ID_BICO, COD_TANQUE, COD_FRENTISTA) values (21, 11, 1, -1, -1)");
    tr.execute("insert into BICO (COD_BICO, COD_BOMBA, ID_BICO, COD_TANQUE, COD_FRENTISTA) values (22, 11, 1, -1, -1)");
    tr.execute("insert into BICO (COD_BICO, COD_BOMBA, ID_BICO, COD_TANQUE, COD_FRENTISTA) values (23, 12, 1, -1, -1)");
    tr.execute("insert into TANQUE (ID_TANQUE, LITROS) values (1, 100)");
    tr.commit();
    db.close();
  }
  QString output;
  // Two keys cannot be added, so the tool exits with 1. Pumps 11 and 12 share number 3, and
  // nozzles 21 and 22 share number 1 on pump 11. Nozzle 23 is also number 1, but on pump 12, so it
  // shares no key value.
  EXPECT_EQ(runUpgrade(fresh, &output), 1) << output.toStdString();
  EXPECT_TRUE(output.contains("UQ_BOMBA_ID_BOMBA (ID_BOMBA de BOMBA) não acrescentada")) << output.toStdString();
  EXPECT_TRUE(output.contains("ID_BOMBA = 3 em 2 linhas (COD_BOMBA 11, 12)")) << output.toStdString();
  EXPECT_TRUE(output.contains("COD_BOMBA, ID_BICO = 11, 1 em 2 linhas (COD_BICO 21, 22)")) << output.toStdString();
  // The output also names the database file, whose random name may hold any digits.
  EXPECT_FALSE(output.contains(QRegularExpression("COD_BICO [0-9, ]*\\b23\\b")))
      << "a nozzle 1 of another pump is no duplicate: " << output.toStdString();
  // Keys without shared values are added in the same run, despite the refusals of the others.
  EXPECT_TRUE(output.contains("UQ_TANQUE_ID_TANQUE acrescentada")) << output.toStdString();
  EXPECT_TRUE(output.contains("UQ_PRODUTOS_REFERENCIA acrescentada")) << output.toStdString();
  {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    EXPECT_TRUE(hasConstraint(tr, "UQ_TANQUE_ID_TANQUE"));
    EXPECT_FALSE(hasConstraint(tr, "UQ_BOMBA_ID_BOMBA"));
    // Renumbering pump 12 and nozzle 22 leaves no shared values, so the second run adds the
    // remaining keys and exits with 0.
    tr.execute("update BOMBA set ID_BOMBA = 4 where COD_BOMBA = 12");
    tr.execute("update BICO set ID_BICO = 2 where COD_BICO = 22");
    tr.commit();
    db.close();
  }
  EXPECT_EQ(runUpgrade(fresh, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("UQ_BOMBA_ID_BOMBA acrescentada")) << output.toStdString();
  Attachment db = Attachment::connect(fresh.embedded());
  Transaction tr(db);
  // Every listed key must now be present, whether the first run or the second added it.
  for (const UniqueKey& key : stationUniqueKeys()) EXPECT_TRUE(hasConstraint(tr, key.name)) << key.name.toStdString();
  tr.rollback();
  db.close();
}

}  // namespace
