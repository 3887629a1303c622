// The creation tool as the scripts run it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <filesystem>

#include "db/island_reservations.h"
#include "db/testing/fresh_database.h"
#include "platform/os/ini_profile.h"
#include "shared/config/secret.h"
#include "shared/db/db.h"

using namespace vexo::db;
namespace fs = std::filesystem;

namespace {

// Builds connection parameters: a server connection by default, or the embedded engine when
// embedded is true.
ConnectionParams login(const QString& path, const QString& user, const QString& password, bool embedded = false) {
  ConnectionParams p;
  p.databasePath = path;
  p.user = user;
  p.password = password;
  p.embedded = embedded;
  return p;
}

// A scratch folder for one test process, named by pid, emptied on entry and removed on exit.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("createdb-" + std::to_string(::getpid()));
  Scratch() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Full permissions so the server, running as another user, can create and write the database
    // inside.
    fs::permissions(dir, fs::perms::all);
  }
  ~Scratch() { fs::remove_all(dir); }
};

// Runs the creation tool at the VEXO_CREATEDB path, waiting up to two minutes. Standard output and
// error are merged into output, and the exit code is returned.
int runTool(const QStringList& args, QString* output = nullptr,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess tool;
  tool.setProcessEnvironment(env);
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(VEXO_CREATEDB, args);
  tool.waitForFinished(120000);
  if (output) *output = QString::fromUtf8(tool.readAll());
  return tool.exitCode();
}

TEST(CreateDbTool, MakesAStationDatabaseAndRefusesToOverwriteOne) {
  Scratch scratch;
  QString path = QString::fromStdString((scratch.dir / "Banco" / "VexoPosto.IB").string());
  QString output;
  // The folder Banco does not exist yet; the tool has to make it.
  ASSERT_EQ(runTool({path}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("comandos executados")) << "it shows its progress";
  {
    Attachment db = Attachment::connect(login(path, "SYSDBA", {}, true));
    Transaction tr(db);
    // The creation script's seed row of customer 0 must be there exactly once.
    EXPECT_EQ(tr.scalar("select count(*) from CADASTRO where CODCLI = 0").toInt(), 1);
    EXPECT_EQ(tr.scalar("select trim(rdb$owner_name) from rdb$relations where rdb$relation_name = 'BOMBA'").toString(),
              "SYSDBA");
    db.close();
  }
  // A second run on the same path refuses with exit code 1 and points to --force.
  EXPECT_EQ(runTool({path}, &output), 1);
  EXPECT_TRUE(output.contains("--force")) << output.toStdString();
  EXPECT_EQ(runTool({"--force", path}, &output), 0) << output.toStdString();
  // An owner name holding SQL text is rejected with exit code 2 rather than pasted into a
  // statement.
  EXPECT_EQ(runTool({"--owner", "x'; drop", path}), 2) << "a user name is never SQL text";
}

TEST(CreateDbTool, SetsUpTheStationUserAndItsLogin) {
  VEXO_REQUIRE_SERVER();
  Scratch scratch;
  QString path = QString::fromStdString((scratch.dir / "VexoPosto.IB").string());
  QString config = QString::fromStdString((scratch.dir / "VexoPostoConfig.ini").string());
  auto sysdba = *vexo::db::testing::serverLogin();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The tool takes the server's administrator login from ISC_USER and ISC_PASSWORD in its
  // environment.
  env.insert("ISC_USER", sysdba.user);
  env.insert("ISC_PASSWORD", sysdba.password);
  QString output;
  ASSERT_EQ(runTool({"--station-user", "VEXOTEST", "--config", config, path}, &output, env), 0) << output.toStdString();
  EXPECT_FALSE(output.contains(sysdba.password)) << "no password is printed";

  vexo::os::IniProfile ini(config.toStdString());
  EXPECT_EQ(ini.readString("IBDB", "UserName", ""), "VEXOTEST");
  EXPECT_EQ(ini.readString("IBDB", "IbDBPath", ""), path.toStdString());
  // The default true makes this check fail if the tool left the key out.
  EXPECT_FALSE(ini.readBool("IBDB", "ConexaoRemota", true));
  QString stored = QString::fromStdString(ini.readString("IBDB", "Password", ""));
  EXPECT_TRUE(vexo::config::isProtected(stored)) << "the file never holds the password in the clear";
  QString password = vexo::config::revealSecret(stored, config.toStdString()).value_or("");
  // The generated password must have at least 16 characters and must never appear in the tool's
  // output.
  EXPECT_GE(password.size(), 16);
  EXPECT_FALSE(output.contains(password)) << "no password is printed";

  // The programs' local connection: through the server, with that login,
  // owning every table.
  ConnectionParams station = login(path, "VEXOTEST", password);
  {
    Attachment db = Attachment::connect(station);
    Transaction tr(db);
    // Inserting as the station user proves its rights on the table; 1 shows the generator started
    // fresh.
    EXPECT_EQ(tr.executeReturning("insert into GRUPOP (NOME) values ('Aditivos') returning CODGRUPOP")[0].toInt(), 1);
    tr.commit();
    db.close();
  }
  ConnectionParams admin = login(path, sysdba.user, sysdba.password);
  Attachment db = Attachment::connect(admin);
  Transaction tr(db);
  // Drops the station user so a later run can create it again.
  tr.executeDdl("DROP USER VEXOTEST");
  tr.commit();
  db.close();
}

// The daily summaries' upgrade on a database made before them.
TEST(CreateDbTool, UpgradeAddsAndFillsTheSummariesOnce) {
  vexo::db::testing::FreshDatabase fresh;
  const QString path = QString::fromStdString(fresh.file().string());
  // Total operations in RESUMO_BICOENC; a fueling counted twice would show 2.
  auto summed = [&] {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    const int operations = tr.scalar("select sum(OPERACOES) from RESUMO_BICOENC").toInt();
    tr.commit();
    db.close();
    return operations;
  };
  {
    Attachment db = Attachment::connect(fresh.embedded());
    // The summaries go before the insert, so the fueling is in BICOENC with no summary row, as on
    // a database made before them.
    vexo::db::testing::removeSummaries(db);
    Transaction tr(db);
    tr.execute(
        "insert into BICOENC (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, NIVEL_PRECO, LITROS, DATAHORA) "
        "values (1, 1, 1, 1, 1, 10, '2024-03-10 08:00')");
    tr.commit();
    db.close();
  }
  QString output;
  ASSERT_EQ(runTool({"--upgrade", path}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("resumos diários acrescentados e preenchidos")) << output.toStdString();
  // The single fueling is counted once by the fill.
  EXPECT_EQ(summed(), 1);
  ASSERT_EQ(runTool({"--upgrade", path}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("já existem")) << output.toStdString();
  EXPECT_TRUE(output.contains("índices: já existem")) << output.toStdString();
  // A second upgrade finds the summaries and leaves the total at 1.
  EXPECT_EQ(summed(), 1);
  // --upgrade with --force is rejected with exit code 2.
  EXPECT_EQ(runTool({"--upgrade", "--force", path}), 2);
}

// The outgoing notes' serial units on a database made before them.
TEST(CreateDbTool, UpgradeAddsTheOutgoingNotesUnitsOnce) {
  vexo::db::testing::FreshDatabase fresh;
  const QString path = QString::fromStdString(fresh.file().string());
  {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    // The table goes before its generator, as on a database made before both.
    tr.executeDdl("drop table PEDIDOS_NSERIE");
    tr.executeDdl("drop generator GCOD_PEDIDOS_NSERIE");
    tr.commit();
    db.close();
  }
  QString output;
  ASSERT_EQ(runTool({"--upgrade", path}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("unidades das notas de saída acrescentadas")) << output.toStdString();
  {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    // The upgrade makes the table empty.
    EXPECT_EQ(tr.scalar("select count(*) from PEDIDOS_NSERIE").toInt(), 0);
    tr.commit();
    db.close();
  }
  ASSERT_EQ(runTool({"--upgrade", path}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("unidades das notas de saída: já existem")) << output.toStdString();
}

// The upgrade recomputes the indexes' statistics, which the engine left at
// those of the empty tables while the movement grew.
TEST(CreateDbTool, UpgradeRecomputesTheIndexStatistics) {
  vexo::db::testing::FreshDatabase fresh;
  const QString path = QString::fromStdString(fresh.file().string());
  auto selectivity = [&] {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    const double value =
        tr.scalar("select RDB$STATISTICS from RDB$INDICES where RDB$INDEX_NAME = 'IX_BICOENC_BICO_ULTIMO'").toDouble();
    tr.commit();
    db.close();
    return value;
  };
  {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    // 200 fuelings of one pump, a minute apart, inserted in one execute block.
    tr.executeDdl(
        "execute block as declare n integer = 0; begin while (n < 200) do begin "
        "insert into BICOENC (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, NIVEL_PRECO, LITROS, DATAHORA) "
        "values (1, 1, 1, 1, 1, 10, dateadd(:n minute to timestamp '2024-03-10 08:00')); n = n + 1; end end");
    tr.commit();
    db.close();
  }
  // Before the upgrade the statistics stay at 0, the value from the empty table.
  EXPECT_EQ(selectivity(), 0) << "as the empty table left it";
  QString output;
  ASSERT_EQ(runTool({"--upgrade", path}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("estatísticas dos índices recalculadas")) << output.toStdString();
  // The index has one key among 200 rows, so the recomputed selectivity is 1/200.
  EXPECT_NEAR(selectivity(), 1.0 / 200, 1e-6) << "one key in 200 rows";
}

// --compact folds the triggers' rows of a day into one, the sums unchanged.
TEST(CreateDbTool, CompactFoldsTheSummaries) {
  vexo::db::testing::FreshDatabase fresh;
  const QString path = QString::fromStdString(fresh.file().string());
  auto summaries = [&] {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    const Row r = *tr.selectOne("select count(*), sum(OPERACOES), sum(LITROS) from RESUMO_BICOENC");
    const QString seen = r[0].toString() + u' ' + r[1].toString() + u' ' + r[2].toString();
    tr.commit();
    db.close();
    return seen;
  };
  {
    Attachment db = Attachment::connect(fresh.embedded());
    // Three separate commits; 719 shows each one as a summary row of its own.
    for (int i = 0; i < 3; ++i) {
      Transaction tr(db);
      tr.execute(
          "insert into BICOENC (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, NIVEL_PRECO, LITROS, DATAHORA) "
          "values (1, 1, 1, 1, 1, 10, '2024-03-10 08:00')");
      tr.commit();
    }
    db.close();
  }
  // 3 rows, 3 operations and 30 litres before folding.
  EXPECT_EQ(summaries(), "3 3 30.000");
  QString output;
  ASSERT_EQ(runTool({"--compact", path}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("1 dia(s) juntado(s)")) << output.toStdString();
  // One row after folding, with the same 3 operations and 30 litres.
  EXPECT_EQ(summaries(), "1 3 30.000");
  // --compact with --upgrade is rejected with exit code 2.
  EXPECT_EQ(runTool({"--compact", "--upgrade", path}), 2);
}

// The island's reservations on a database made before them.
TEST(CreateDbTool, UpgradeAddsTheIslandReservationsOnce) {
  vexo::db::testing::FreshDatabase fresh;
  const QString path = QString::fromStdString(fresh.file().string());
  auto tables = [&] {
    Attachment db = Attachment::connect(fresh.embedded());
    const bool there = vexo::db::hasIslandReservations(db);
    db.close();
    return there;
  };
  EXPECT_TRUE(tables()) << "a new database has them";
  {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    // The items table is dropped before ILHA_RESERVA, then the generator.
    tr.executeDdl("drop table ILHA_RESERVA_ITENS");
    tr.executeDdl("drop table ILHA_RESERVA");
    tr.executeDdl("drop generator GCOD_ILHA_RESERVA");
    tr.commit();
    db.close();
  }
  ASSERT_FALSE(tables());
  QString output;
  ASSERT_EQ(runTool({"--upgrade", path}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("reservas da ilha acrescentadas")) << output.toStdString();
  EXPECT_TRUE(tables());
  ASSERT_EQ(runTool({"--upgrade", path}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("reservas da ilha: já existem")) << output.toStdString();

  // Reservation tables made before their cancelled-coupon column, with a reservation in them.
  {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    tr.executeDdl("alter table ILHA_RESERVA drop CUPOM_CANCELADO");
    tr.commit();
    Transaction row(db);
    row.execute(
        "insert into ILHA_RESERVA (CODPDV, ESTACAO, MODELO_ECF, COO_ESPERADO, DATAHORA, PEDIDO) values "
        "(1, 'ilha', 1, 7, current_timestamp, '{}')");
    row.commit();
    db.close();
  }
  ASSERT_EQ(runTool({"--upgrade", path}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("reservas da ilha: CUPOM_CANCELADO acrescentada")) << output.toStdString();
  {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    // The added column is null on the existing reservation.
    EXPECT_TRUE(tr.scalar("select CUPOM_CANCELADO from ILHA_RESERVA where COO_ESPERADO = 7").isNull());
    tr.commit();
    db.close();
  }
  ASSERT_EQ(runTool({"--upgrade", path}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("reservas da ilha: já existem")) << output.toStdString();
  EXPECT_TRUE(output.contains("cupons da ilha: já existem")) << output.toStdString();

  // Made before the printer's identity and the coupons' bookings were kept.
  {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    // Three columns and five tables are removed, so the upgrade has to add both kinds back.
    tr.executeDdl("alter table ILHA_RESERVA drop ECF_SERIE");
    tr.executeDdl("alter table ILHA_RESERVA drop DECISAO");
    tr.executeDdl("alter table ILHA_RESERVA drop RETIDA");
    for (const char* table : {"ILHA_CUPOM_NSERIE", "ILHA_CUPOM_BICOENC", "ILHA_CUPOM", "ILHA_AVISO", "ILHA_ECF"})
      tr.executeDdl(QString("drop table ") + table);
    tr.executeDdl("drop generator GCOD_ILHA_AVISO");
    tr.executeDdl("drop generator GCOD_ILHA_ECF");
    tr.commit();
    db.close();
  }
  ASSERT_EQ(runTool({"--upgrade", path}, &output), 0) << output.toStdString();
  // The tool reports what it added in this exact order, ending with a newline.
  EXPECT_TRUE(output.contains(
      "cupons da ilha acrescentados: ILHA_RESERVA.ECF_SERIE, ILHA_RESERVA.DECISAO, ILHA_AVISO, ILHA_CUPOM, "
      "ILHA_RESERVA.RETIDA, ILHA_ECF\n"))
      << output.toStdString();
  {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    EXPECT_TRUE(tr.scalar("select ECF_SERIE from ILHA_RESERVA where COO_ESPERADO = 7").isNull());
    EXPECT_TRUE(tr.scalar("select RETIDA from ILHA_RESERVA where COO_ESPERADO = 7").isNull());
    EXPECT_EQ(tr.scalar("select count(*) from ILHA_CUPOM_BICOENC").toInt(), 0);
    // The island notes a printer's reading in it, its key from its generator.
    tr.execute(
        "insert into ILHA_ECF (COD_ILHA_ECF, ECF_SERIE, COO_MAIOR, DATAHORA) values (gen_id(GCOD_ILHA_ECF, 1), "
        "'BE0001', 12, current_timestamp)");
    EXPECT_EQ(tr.scalar("select COO_MAIOR from ILHA_ECF where ECF_SERIE = 'BE0001'").toInt(), 12);
    tr.commit();
    db.close();
  }
  ASSERT_EQ(runTool({"--upgrade", path}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("cupons da ilha: já existem")) << output.toStdString();
}

// The interstate purchase codes on a database seeded before them: the ones
// it lacks come as the creation script words them, a code the owner has
// keeps what the owner wrote.
TEST(CreateDbTool, UpgradeAddsTheInterstatePurchaseCodesItLacks) {
  vexo::db::testing::FreshDatabase fresh;
  const QString path = QString::fromStdString(fresh.file().string());
  auto codes = [&] {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    QStringList rows;
    for (const Row& r : tr.select("select COD_CFOP_CODIGO, DESC_OPERACAO, COD_CFOP_OPERACAO from CFOP_CODIGO "
                                  "where COD_CFOP_CODIGO between 2000 and 2999 order by 1"))
      rows << r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString();
    tr.commit();
    db.close();
    return rows;
  };
  const QStringList seeded = codes();
  // The fresh database is seeded with exactly three codes between 2000 and 2999.
  ASSERT_EQ(seeded.size(), 3) << seeded.join('\n').toStdString();
  {
    Attachment db = Attachment::connect(fresh.embedded());
    Transaction tr(db);
    // Two codes are removed; 2403 stays and gets the owner's own wording and operation.
    tr.execute("delete from CFOP_CODIGO where COD_CFOP_CODIGO in (2102, 2652)");
    tr.execute(
        "update CFOP_CODIGO set DESC_OPERACAO = 'COMPRA ST DE OUTRO ESTADO', COD_CFOP_OPERACAO = 7 "
        "where COD_CFOP_CODIGO = 2403");
    tr.commit();
    db.close();
  }
  QString output;
  ASSERT_EQ(runTool({"--upgrade", path}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("códigos CFOP de compra de outro estado acrescentados: 2102, 2652"))
      << output.toStdString();
  // The removed codes come back exactly as seeded, and 2403 keeps what the owner wrote.
  EXPECT_EQ(codes(), (QStringList{seeded[0], "2403|COMPRA ST DE OUTRO ESTADO|7", seeded[2]}));
  // Fixes the wording of the seeded 2102, which the restored row must match.
  EXPECT_EQ(seeded[0], "2102|Compra para comercialização|2");

  ASSERT_EQ(runTool({"--upgrade", path}, &output), 0) << output.toStdString();
  // A second upgrade finds all three codes and adds none.
  EXPECT_TRUE(output.contains("códigos CFOP de compra de outro estado: já existem")) << output.toStdString();
}

}  // namespace
