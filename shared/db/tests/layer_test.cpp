// The data-access layer on a real station database: values, parameters,
// transactions and errors, over the embedded engine and over TCP.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "db/testing/fresh_database.h"
#include "shared/db/db.h"

using namespace vexo::db;
using vexo::Decimal;
using vexo::db::testing::FreshDatabase;

namespace {

// The tests pass only literals that parse, so the optional is dereferenced directly.
Decimal dec(const char* text) { return *Decimal::parse(text); }

// Each test gets its own fresh database and an embedded connection, which is closed after the
// test.
class Layer : public ::testing::Test {
 protected:
  FreshDatabase fresh;
  Attachment db = Attachment::connect(fresh.embedded());
  void TearDown() override { db.close(); }
};

TEST(ConnectionRule, NamesTheDatabaseFromTheSettings) {
  struct Case {
    QString server;
    bool remote;
    bool embedded;
    QString name;
  } cases[] = {
      {"", false, false, "127.0.0.1:/srv/Banco/VexoPosto.IB"},
      {"caixa01", false, false, "127.0.0.1:/srv/Banco/VexoPosto.IB"},  // local: the server name is not used
      {"caixa01", true, false, "caixa01:/srv/Banco/VexoPosto.IB"},
      {" ", true, false, "127.0.0.1:/srv/Banco/VexoPosto.IB"},  // remote without a server
      {"caixa01", true, true, "/srv/Banco/VexoPosto.IB"},
  };
  for (const auto& c : cases) {
    ConnectionParams p;
    p.serverName = c.server;
    p.remote = c.remote;
    p.embedded = c.embedded;
    p.databasePath = "/srv/Banco/VexoPosto.IB";
    EXPECT_EQ(databaseName(p), c.name) << c.server << " " << c.remote << c.embedded;
  }
}

TEST_F(Layer, DecimalsRoundTripExactly) {
  Transaction tr(db);
  struct Case {
    const char* column;  // of PRODUTOS unless qualified below
    Decimal value;
    Decimal stored;
  } cases[] = {
      {"PRC_VENDA", dec("5.899"), dec("5.899")},
      {"PRC_VENDA", dec("2147483.648"), dec("2147483.648")},  // above 2^31 thousandths
      {"PRC_VENDA", dec("9223372036854775.807"), dec("9223372036854775.807")},
      {"PRC_VENDA", dec("-123456789012.345"), dec("-123456789012.345")},
      {"PRC_VENDA", dec("0.1"), dec("0.100")},
      {"PRC_VENDA", dec("1.2345"), dec("1.235")},  // the column's scale, rounded as SQL does
      {"PRC_CUSTO", dec("10.12345"), dec("10.1235")},
      {"EST_ATUAL", Decimal::fromInt(3000000000LL), dec("3000000000.000")},
  };
  // Each value travels as 64-bit units with a scale. 2147483.648 is 2147483648 units, past 32
  // bits. 1.2345 goes as 12345 at scale 4 and comes back as 1.235 at three places. An integer into
  // EST_ATUAL returns with its scale as 3000000000.000.
  for (const auto& c : cases) {
    QString column = c.column;
    tr.execute("update PRODUTOS set " + column + " = :v where COD_PRODUTOS = 0", {{"v", c.value}});
    Value back = tr.scalar("select " + column + " from PRODUTOS where COD_PRODUTOS = 0");
    // A scaled column must read back as a Decimal, never as a double.
    ASSERT_TRUE(std::holds_alternative<Decimal>(back.storage())) << column;
    EXPECT_EQ(back.toDecimal(), c.stored) << column << " " << c.value.toString();
    EXPECT_EQ(back.toDecimal().scale(), c.stored.scale()) << column;
  }
  // Small numerics (numeric(4,2) is a 16-bit column) and sums keep their scale.
  tr.execute("insert into SINTEGRA_R60 (ALIQUOTA01, VALOR_TPARCIAL01) values (:a, :v)",
             {{"a", dec("17.5")}, {"v", dec("2500000000.01")}});
  Row r = *tr.selectOne("select ALIQUOTA01, VALOR_TPARCIAL01, VALOR_TPARCIAL01 + VALOR_TPARCIAL01 from SINTEGRA_R60");
  EXPECT_EQ(r[0].toDecimal().toString(), "17.50");
  EXPECT_EQ(r[1].toDecimal().toString(), "2500000000.01");
  // The doubled sum, 500000000002 units, is also past 32 bits and keeps two places.
  EXPECT_EQ(r[2].toDecimal().toString(), "5000000000.02");
  // Integers come back as integers, NULL as NULL.
  EXPECT_EQ(tr.scalar("select count(*) from PRODUTOS").storage().index(), Value(1).storage().index());
  EXPECT_TRUE(tr.scalar("select PRM_QUANT from PRODUTOS where COD_PRODUTOS = 0").isNull());
}

TEST_F(Layer, TextsDatesAndBlobsRoundTrip) {
  Transaction tr(db);
  const QString name = "Posto São João — Açaí & Pão (ç ã õ é ü ñ €)";
  // Each "çãõ " is 7 UTF-8 bytes, so 5000 repeats make 35000 bytes and the blob is written in two
  // segments.
  const QString note =
      QString("Observação longa: ") + QString("çãõ ").repeated(5000);  // a blob bigger than one segment
  // A leap day with milliseconds: 123 ms travels as 1230 time fractions and must return exactly.
  const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
  int key = tr.executeReturning(
                  "insert into PEDIDOS (COD_VEND, COD_FORMA_PGT, IMP_OK, FIM_PED, COD_CAIXA_OP_CL, "
                  "NOME_DESTINATARIO, OBS, DATAHORA, VENCIMENTO, MODELO_NF) values (1, 1, 0, 1, 1, :nome, "
                  ":obs, :quando, :dia, :modelo) returning COD_PEDIDOS",
                  {{"nome", name.left(50)},
                   {"obs", note},
                   {"quando", when},
                   {"dia", QDate(2024, 3, 31)},
                   {"modelo", "2D"}})[0]
                .toInt();
  EXPECT_EQ(key, 1) << "the first order after the placeholder";
  Row r = *tr.selectOne(
      "select NOME_DESTINATARIO, OBS, DATAHORA, VENCIMENTO, MODELO_NF, "
      "cast(DATAHORA as time) from PEDIDOS where COD_PEDIDOS = :k",
      {{"k", key}});
  EXPECT_EQ(r["NOME_DESTINATARIO"].toString(), name.left(50));
  EXPECT_EQ(r["OBS"].toString(), note);
  EXPECT_EQ(r["DATAHORA"].toDateTime(), when);
  EXPECT_EQ(r["VENCIMENTO"].toDate(), QDate(2024, 3, 31));
  EXPECT_EQ(r["MODELO_NF"].toString(), "2D");
  EXPECT_EQ(r[5].toTime(), QTime(23, 59, 58, 123));
  // An empty text is not NULL; a missing value is.
  tr.execute("update PEDIDOS set NOME_DESTINATARIO = :n, CNPJ_DESTINATARIO = :c where COD_PEDIDOS = :k",
             {{"n", QString("")}, {"c", std::optional<QString>()}, {"k", key}});
  r = *tr.selectOne("select NOME_DESTINATARIO, CNPJ_DESTINATARIO from PEDIDOS where COD_PEDIDOS = :k", {{"k", key}});
  // The empty QString was sent as a zero-length VARCHAR and stays non-null. The empty optional was
  // bound as a NULL Value.
  EXPECT_FALSE(r[0].isNull());
  EXPECT_EQ(r[0].toString(), "");
  EXPECT_TRUE(r[1].isNull());
  // A text longer than its column is refused, not cut.
  EXPECT_THROW(tr.execute("update PEDIDOS set MODELO_NF = :m where COD_PEDIDOS = :k", {{"m", "2DX"}, {"k", key}}),
               DbError);
}

TEST_F(Layer, ParametersAreAlwaysBoundNeverSpliced) {
  Transaction tr(db);
  // Bound, this text is stored as a plain name. The count of 5 below shows that the delete inside
  // it never ran.
  const QString hostile = "x'); delete from TIPOFRM; --";
  tr.execute("insert into GRUPOP (NOME) values (:nome)", {{"nome", hostile.left(30)}});
  // ":1" shows that a parameter name may be a number.
  EXPECT_EQ(tr.scalar("select NOME from GRUPOP where NOME = :1", {{"1", hostile.left(30)}}).toString(),
            hostile.left(30));
  EXPECT_EQ(tr.scalar("select count(*) from TIPOFRM").toInt(), 5);
  // One name used twice; case does not matter.
  EXPECT_EQ(tr.scalar("select count(*) from GRUPOP where NOME = :Nome or NOME = :NOME", {{"nome", "?"}}).toInt(), 0);
  // A missing or an unknown parameter is an error, never a silent NULL.
  EXPECT_THROW(tr.execute("update GRUPOP set NOME = :nome where CODGRUPOP = :cod", {{"nome", "a"}}), DbError);
  // The call above lacks :cod and this one names "typo", which its text lacks. Both fail in bind
  // before the statement runs.
  EXPECT_THROW(tr.execute("update GRUPOP set NOME = :nome", {{"nome", "a"}, {"typo", 1}}), DbError);
  Statement update(tr, "update GRUPOP set NOME = :nome where CODGRUPOP = :cod");
  // Names come back upper case, in order of first appearance.
  EXPECT_EQ(update.parameterNames(), (std::vector<QString>{"NOME", "COD"}));
  EXPECT_EQ(update.execute({{"nome", "Filtros"}, {"cod", 1}}), 1) << "rows changed";
  EXPECT_EQ(update.execute({{"nome", "Filtros"}, {"cod", 999}}), 0);
  // Text into a number column is converted by the server, and a bad one refused.
  tr.execute("update PRODUTOS set COR = :c where COD_PRODUTOS = 0", {{"c", "42"}});
  // The text "42" is sent as a VARCHAR, and the server converts it to COR's type. "abc" fails that
  // conversion and is refused.
  EXPECT_EQ(tr.scalar("select COR from PRODUTOS where COD_PRODUTOS = 0").toInt(), 42);
  EXPECT_THROW(tr.execute("update PRODUTOS set COR = :c where COD_PRODUTOS = 0", {{"c", "abc"}}), DbError);
}

// A statement run again and again takes each run's values as they come:
// texts of other lengths, other kinds of value, NULLs, in any order.
TEST_F(Layer, OneStatementRunAgainWithValuesOfOtherKinds) {
  Transaction tr(db);
  Statement echo(tr,
                 "select cast(:t as varchar(300)), cast(:n as numeric(18,3)), cast(:w as timestamp) "
                 "from RDB$DATABASE");
  auto shown = [](const Value& v) { return v.isNull() ? QString("(nulo)") : v.toString(); };
  const QDateTime noon(QDate(2026, 12, 17), QTime(12, 0));
  const QString longText = QString("ção ").repeated(70);
  struct Case {
    Value text, number, when;
    QString shownNumber;
    QDateTime shownWhen;
  } cases[] = {
      {"a", 1, noon, "1.000", noon},
      {longText, dec("2.5"), Value(), "2.500", {}},
      {Value(), Value(), QDate(2026, 1, 2), "(nulo)", QDateTime(QDate(2026, 1, 2), QTime(0, 0))},
      {"", "12.345", noon, "12.345", noon},
      {"b", dec("-0.001"), noon, "-0.001", noon},
      {"a", 1, noon, "1.000", noon},
  };
  // Every run changes the input shape. "a" takes a 32-byte room, while the 280-character text is
  // 420 bytes and so gets 512. 1 is an integer, 2.5 is units 25 at scale -1, "12.345" is text, and
  // each NULL keeps its parameter's own type. So the cached layout is rebuilt almost every run,
  // and the second round repeats all of it.
  for (int round = 0; round < 2; ++round)
    for (const auto& c : cases) {
      Row r = echo.executeReturning({{"t", c.text}, {"n", c.number}, {"w", c.when}});
      EXPECT_EQ(shown(r[0]), shown(c.text));
      EXPECT_EQ(r[1].isNull() ? QString("(nulo)") : QString::fromStdString(r[1].toDecimal().toString()), c.shownNumber);
      // A date bound to a timestamp comes back at midnight.
      EXPECT_EQ(r[2].isNull() ? QDateTime() : r[2].toDateTime(), c.shownWhen);
    }
  // The same for what a write returns.
  Statement write(tr, "update CADASTRO set OBS = :o where CODCLI = 0 returning OBS, CODCLI");
  // RETURNING runs through execute's shared output buffer rather than a cursor. NULLs and shorter
  // texts after longer ones must therefore come back without bytes left over from the previous
  // row.
  for (const Value& obs : {Value(longText.left(250)), Value(), Value("x"), Value(), Value(""), Value("y")}) {
    Row r = write.executeReturning({{"o", obs}});
    EXPECT_EQ(shown(r[0]), shown(obs));
    EXPECT_EQ(r[1].toInt(), 0);
  }
}

TEST_F(Layer, ErrorsCarryFirebirdsCodes) {
  Transaction tr(db);
  try {
    // The placeholder product already has an empty REFERENCIA, so this insert breaks the unique
    // constraint the message names.
    tr.execute(
        "insert into PRODUTOS (REFERENCIA, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, APR_UND) "
        "values ('', 0, 0, 0, 0, 'UN')");
    FAIL() << "a second product with the placeholder's reference was accepted";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.isUniqueViolation());
    EXPECT_EQ(e.sqlCode(), -803);
    EXPECT_EQ(e.gdsCode(), 335544665);  // unique key violation
    EXPECT_TRUE(e.message().contains("UQ_PRODUTOS_REFERENCIA")) << e.message();
    EXPECT_EQ(e.sqlState(), "23000");
  }
  try {
    tr.select("select NO_SUCH_COLUMN from BOMBA");
    FAIL();
  } catch (const DbError& e) {
    EXPECT_EQ(e.sqlCode(), -206);
    EXPECT_TRUE(e.message().contains("NO_SUCH_COLUMN")) << e.message();
  }
  EXPECT_TRUE(tr.isActive()) << "a failed statement leaves the transaction usable";
  EXPECT_EQ(tr.scalar("select count(*) from CADASTRO").toInt(), 1);
}

TEST_F(Layer, CommitRollbackRetainingAndSavepoints) {
  Transaction tr(db);
  Transaction other(db);
  tr.execute("insert into GRUPOP (NOME) values ('A')");
  // A retained commit keeps the transaction running and makes A visible to the other transaction
  // at once.
  tr.commitRetaining();
  EXPECT_TRUE(tr.isActive());
  EXPECT_EQ(other.scalar("select count(*) from GRUPOP").toInt(), 1) << "read committed sees the retained commit";

  // A cursor stays open across commit retaining.
  tr.execute("insert into GRUPOP (NOME) values ('B')");
  // The cursor reads A, then B after a retained commit, so its result set survives that commit.
  Cursor cursor = Statement(tr, "select NOME from GRUPOP order by NOME").open();
  ASSERT_TRUE(cursor.next());
  tr.commitRetaining();
  ASSERT_TRUE(cursor.next());
  EXPECT_EQ(cursor.row()[0].toString(), "B");
  EXPECT_FALSE(cursor.next());

  {
    // A released savepoint keeps C in the transaction.
    Savepoint kept(tr);
    tr.execute("insert into GRUPOP (NOME) values ('C')");
    kept.release();
  }
  {
    Savepoint undone(tr);
    tr.execute("insert into GRUPOP (NOME) values ('D')");
    // leaving the scope without release undoes D only
  }
  // The NULL insert throws before release, so leaving the try block undoes E as well. The error is
  // swallowed here on purpose for the test.
  try {
    Savepoint step(tr);
    tr.execute("insert into GRUPOP (NOME) values ('E')");
    tr.execute("insert into GRUPOP (NOME) values (NULL)");  // NOME is required
    step.release();
  } catch (const DbError&) {
  }
  std::vector<QString> names;
  for (const Row& r : tr.select("select NOME from GRUPOP order by NOME")) names.push_back(r[0].toString());
  EXPECT_EQ(names, (std::vector<QString>{"A", "B", "C"}));

  // Only C came after the last retained commit, so rolling back leaves A and B.
  tr.rollbackRetaining();
  EXPECT_EQ(tr.scalar("select count(*) from GRUPOP").toInt(), 2) << "C was not committed";
  tr.commit();
  EXPECT_FALSE(tr.isActive());
  // After commit the handle is inactive and runs nothing until start is called.
  EXPECT_THROW(tr.execute("delete from GRUPOP"), DbError);
  tr.start();
  EXPECT_EQ(tr.execute("delete from GRUPOP"), 2);
  tr.rollback();
  tr.rollback();  // twice is harmless
  other.commit();
}

TEST_F(Layer, NowaitConflictIsReportedAtOnce) {
  // A second connection gives the conflicting transaction its own attachment.
  Attachment second = Attachment::connect(fresh.embedded());
  Transaction monitor(db, TransactionOptions::concurrency());
  Transaction island(second, TransactionOptions::readCommitted());
  monitor.execute("update CAIXAOPCL set Tot_Vendas = Tot_Vendas + 10 where CODPDV = 0");
  auto started = std::chrono::steady_clock::now();
  try {
    // monitor holds an uncommitted update of this row, so island's update conflicts. The
    // elapsed-time check below shows it failed without waiting.
    island.execute("update CAIXAOPCL set Tot_Vendas = Tot_Vendas + 5 where CODPDV = 0");
    FAIL() << "two transactions changed one row at once";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.isLockConflict()) << e.message();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "nowait does not wait";
  monitor.commit();
  // After the commit: the read committed island sees it; a snapshot taken
  // before it does not.
  Transaction snapshot(second, TransactionOptions::concurrency());
  // island is read committed, so it sees the +10 that monitor committed.
  EXPECT_EQ(island.scalar("select Tot_Vendas from CAIXAOPCL where CODPDV = 0").toDecimal(), dec("10"));
  Transaction writer(db);
  writer.execute("update CAIXAOPCL set EmCheque = 7 where CODPDV = 0");
  writer.commit();
  // snapshot began before writer committed 7, so it still sees 0 while island sees 7.
  EXPECT_EQ(snapshot.scalar("select EmCheque from CAIXAOPCL where CODPDV = 0").toDecimal(), dec("0"));
  EXPECT_EQ(island.scalar("select EmCheque from CAIXAOPCL where CODPDV = 0").toDecimal(), dec("7"));
  // A snapshot cannot change a row committed after it began.
  EXPECT_THROW(snapshot.execute("update CAIXAOPCL set EmCheque = 1 where CODPDV = 0"), DbError);
  second.close();
}

TEST_F(Layer, ClosedConnectionsAreReportedNotCrashed) {
  Transaction tr(db);
  Statement st(tr, "select count(*) from BOMBA");
  EXPECT_TRUE(db.ping());
  // Closing the attachment ends its transaction. Statements and new transactions made from it then
  // throw DbError instead of crashing.
  db.close();
  EXPECT_FALSE(db.ping());
  EXPECT_FALSE(tr.isActive()) << "closing rolled it back";
  EXPECT_THROW(st.fetchAll(), DbError);
  EXPECT_THROW(Transaction{db}, DbError);
  db.close();  // twice is harmless
  ConnectionParams missing = fresh.embedded();
  // A path with no database file fails at connect.
  missing.databasePath += ".missing";
  EXPECT_THROW(Attachment::connect(missing), DbError);
  ConnectionParams latin = fresh.embedded();
  latin.charset = "WIN1252";  // texts cross the layer as UTF-8 only
  EXPECT_THROW(Attachment::connect(latin), DbError);
}

TEST_F(Layer, SameStatementOverTheEmbeddedEngineAndOverTcp) {
  VEXO_REQUIRE_SERVER();
  // Inserts one attendant and returns the row RETURNING gives. The commit lets the other
  // attachment count it.
  auto insertAndRead = [](const Attachment& a, const QString& name) {
    Transaction tr(a);
    Row r = tr.executeReturning(
        "insert into FRENTISTA (ID_FRENTISTA, NOME, COMISSAO) values (:id, :nome, :c) "
        "returning COD_FRENTISTA, NOME, COMISSAO",
        {{"id", 7}, {"nome", name}, {"c", dec("2147483.649")}});
    tr.commit();
    return r;
  };
  Row embedded = insertAndRead(db, "João Conceição");
  db.close();  // the embedded engine holds the file; let the server have it

  Attachment first = Attachment::connect(*fresh.server());
  Attachment second = Attachment::connect(*fresh.server());  // two programs at once, through the server
  EXPECT_TRUE(first.databaseName().startsWith("127.0.0.1:")) << first.databaseName();
  Row tcp = insertAndRead(first, "João Conceição");
  // The TCP insert must get the key right after the embedded one, which shows that both wrote to
  // the same database file.
  EXPECT_EQ(tcp["COD_FRENTISTA"].toInt(), embedded["COD_FRENTISTA"].toInt() + 1);
  EXPECT_EQ(tcp["NOME"], embedded["NOME"]);
  // 2147483.649 needs 64-bit units over TCP as well.
  EXPECT_EQ(tcp["COMISSAO"].toDecimal(), dec("2147483.649"));
  Transaction reader(second);
  // A second server attachment sees both inserts.
  EXPECT_EQ(reader.scalar("select count(*) from FRENTISTA where NOME = :n", {{"n", "João Conceição"}}).toInt(), 2);
  // The monitoring table confirms that this attachment really came through TCP.
  EXPECT_EQ(
      reader.scalar("select mon$remote_protocol from mon$attachments where mon$attachment_id = current_connection")
          .toString(),
      "TCPv4");
  reader.commit();
  first.close();
  second.close();
}

}  // namespace
