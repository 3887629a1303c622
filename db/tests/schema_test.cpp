// The station database as the creation script builds it: tables, keys,
// generators, triggers, cascades, the stored procedure and the initial rows.
#include <gtest/gtest.h>

#include "db/testing/fresh_database.h"
#include "db/tests/station_columns.h"
#include "shared/db/db.h"

using namespace vexo::db;
using vexo::Decimal;
using vexo::db::testing::FreshDatabase;

namespace {

// The daily summaries (db/summaries.sql, tested with the web monitor's
// pages) are rows derived by triggers, keyed by day and connection: they
// follow none of the station tables' conventions; nor do the island's
// reservations (db/island_reservations.sql, tested with the island); the
// outgoing notes' serial units (db/note_units.sql) are tested with their
// store.
const char* const kNotSummaries =
    "rdb$relation_name not starting with 'RESUMO_' and rdb$relation_name not starting with 'ILHA_' "
    "and rdb$relation_name <> 'PEDIDOS_NSERIE'";

// Fixture for every schema test. Members are initialized in declaration order, so the fresh
// database exists before the attachment connects to it, and the transaction opens on that
// attachment. gtest builds a new fixture for each test, so each test gets its own database.
class Schema : public ::testing::Test {
 protected:
  FreshDatabase fresh;
  Attachment db = Attachment::connect(fresh.embedded());
  Transaction tr{db};

  // Lists a table's column names in stored position order. The trim strips the padding of the
  // system table's fixed-width name field. A table that does not exist yields an empty vector,
  // which then compares unequal to any expected list.
  std::vector<QString> columnsOf(const QString& table) {
    std::vector<QString> names;
    for (const Row& r : tr.select("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = :t "
                                  "order by rdb$field_position",
                                  {{"t", table}}))
      names.push_back(r[0].toString());
    return names;
  }
  // Runs inside the fixture's transaction, so it sees rows the test inserted but has not
  // committed. It is meant for count(*) queries whose single value fits an int.
  int count(const QString& sql, const Params& params = {}) { return tr.scalar(sql, params).toInt(); }
  // Runs before the members' destructors, so the attachment is closed while the transaction object
  // still exists.
  void TearDown() override { db.close(); }
};

// Station tables must match their column lists exactly and in order. Reference tables need only
// contain the listed columns, in any order and with other columns beside them.
TEST_F(Schema, EveryTableHasItsColumnsInOrder) {
  for (const auto& [table, columns] : vexo::db::testing::kStationColumns) {
    std::vector<QString> expected(columns.begin(), columns.end());
    EXPECT_EQ(columnsOf(table), expected) << table;
  }
  for (const auto& [table, columns] : vexo::db::testing::kReferenceColumns) {
    std::vector<QString> actual = columnsOf(table);
    for (const char* column : columns)
      EXPECT_NE(std::find(actual.begin(), actual.end(), QString(column)), actual.end()) << table << "." << column;
  }
  // Compares the number of user tables, less those kNotSummaries leaves out, with the sizes of
  // both lists together. A table in neither list, or a listed table that was never created,
  // changes the count and fails the test.
  EXPECT_EQ(count(QStringLiteral("select count(*) from rdb$relations where rdb$system_flag = 0 and ") + kNotSummaries),
            int(vexo::db::testing::kStationColumns.size() + vexo::db::testing::kReferenceColumns.size()));
}

// Reads each column's domain from rdb$fields and rebuilds a declaration-like name from Firebird's
// type codes, so each case can state the type as it would be written in the creation script.
TEST_F(Schema, ColumnTypesTheProgramsRelyOn) {
  struct Case {
    const char* table;
    const char* column;
    const char* type;  // as below: NUMERIC(p,s), VARCHAR(n), BLOB TEXT, TIMESTAMP, INTEGER, SMALLINT
  } cases[] = {
      {"BICOENC", "LITROS", "NUMERIC(18,3)"},       {"BICOENC", "PRECO", "NUMERIC(18,3)"},
      {"PRODUTOS", "PRC_CUSTO", "NUMERIC(18,4)"},   {"SINTEGRA_R60", "ALIQUOTA01", "NUMERIC(4,2)"},
      {"SINTEGRA_R60", "ISSQN", "NUMERIC(18,2)"},   {"PEDIDOS", "OBS", "BLOB TEXT"},
      {"CADASTRO", "RELACIONAMENTO", "BLOB TEXT"},  {"FRENTISTA", "OBS", "VARCHAR(257)"},
      {"CADASTROFRM", "VALOR", "VARCHAR(50)"},      {"PEDIDOS", "UF_DESTINATARIO", "VARCHAR(3)"},
      {"BICOENC", "DATAHORA", "TIMESTAMP"},         {"NF_ENTRADA", "FISCAL", "SMALLINT"},
      {"CAIXAOPCL", "TOT_VENDAS", "NUMERIC(18,3)"}, {"INVENTARIO_ITENS", "COD_PRODUTOS", "VARCHAR(30)"},
      {"BOMBA", "AUTO_AUTORIZA", "INTEGER"},
  };
  for (const auto& c : cases) {
    Row r = *tr.selectOne(
        "select f.rdb$field_type, f.rdb$field_sub_type, f.rdb$field_precision, f.rdb$field_scale, "
        "f.rdb$character_length from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "where rf.rdb$relation_name = :t and rf.rdb$field_name = :c",
        {{"t", c.table}, {"c", c.column}});
    QString type;
    int code = r[0].toInt(), sub = r[1].toInt();
    // Exact numerics are stored as smallint, integer or bigint (codes 7, 8, 16) with a positive
    // subtype, and their scale is kept negative. NUMERIC(18,3) has precision 18 and scale -3,
    // which the negation turns back into 3. A plain smallint or integer has subtype 0 and falls
    // through to the branches below.
    if ((code == 7 || code == 8 || code == 16) && sub > 0)
      type = QString("NUMERIC(%1,%2)").arg(r[2].toInt()).arg(-r[3].toInt());
    else if (code == 7) type = "SMALLINT";
    else if (code == 8) type = "INTEGER";
    else if (code == 37) type = QString("VARCHAR(%1)").arg(r[4].toInt());
    else if (code == 35) type = "TIMESTAMP";
    else if (code == 261) type = sub == 1 ? "BLOB TEXT" : "BLOB";
    // Any other type code leaves type empty, so the mismatch shows up as an empty string against
    // the expected name.
    EXPECT_EQ(type, c.type) << c.table << "." << c.column;
  }
}

// The first column of every user table outside kNotSummaries is taken as its key. It must be a
// segment of the table's primary key. A generator named G plus the key must exist (CODCLI gives
// GCODCLI). Exactly one active trigger of type 1, before insert, must be on the table.
TEST_F(Schema, EveryKeyHasItsGeneratorAndTrigger) {
  auto tables =
      tr.select(QStringLiteral("select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 and ") +
                kNotSummaries);
  // Without this the loop could run zero times, and the test would pass while checking nothing.
  ASSERT_FALSE(tables.empty());
  for (const Row& t : tables) {
    QString table = t[0].toString();
    QString key = columnsOf(table).front();
    EXPECT_EQ(count("select count(*) from rdb$relation_constraints rc join rdb$index_segments s on s.rdb$index_name = "
                    "rc.rdb$index_name where rc.rdb$relation_name = :t and rc.rdb$constraint_type = 'PRIMARY KEY' "
                    "and s.rdb$field_name = :k",
                    {{"t", table}, {"k", key}}),
              1)
        << table << " key " << key;
    EXPECT_EQ(count("select count(*) from rdb$generators where rdb$generator_name = :g", {{"g", "G" + key}}), 1)
        << "G" << key;
    EXPECT_EQ(count("select count(*) from rdb$triggers where rdb$relation_name = :t and rdb$trigger_type = 1 "
                    "and rdb$trigger_inactive = 0",
                    {{"t", table}}),
              1)
        << table << " before-insert key trigger";
  }
}

TEST_F(Schema, KeyZeroOrNullTakesTheGeneratorsNextValue) {
  // The placeholders came with the database and keep key 0.
  for (const char* sql :
       {"select count(*) from CADASTRO where CODCLI = 0", "select count(*) from PRODUTOS where COD_PRODUTOS = 0",
        "select count(*) from PEDIDOS where COD_PEDIDOS = 0",
        "select count(*) from NF_ENTRADA where COD_NF_ENTRADA = 0"})
    EXPECT_EQ(count(sql), 1) << sql;

  // insertWithKey runs twice, once with 0 and once with NULL; insertWithout leaves the key column
  // out entirely.
  struct Case {
    const char* table;
    const char* key;
    const char* insertWithKey;  // :k is the key given
    const char* insertWithout;
  } cases[] = {
      {"CADASTRO", "CODCLI", "insert into CADASTRO (CODCLI, NOME) values (:k, 'Zé') returning CODCLI",
       "insert into CADASTRO (NOME) values ('Ana') returning CODCLI"},
      {"GRUPOP", "CODGRUPOP", "insert into GRUPOP (CODGRUPOP, NOME) values (:k, 'Óleos') returning CODGRUPOP",
       "insert into GRUPOP (NOME) values ('Filtros') returning CODGRUPOP"},
      {"NF_ENTRADA_NSERIE", "COD_NF_ENTRADA_NSERIE",
       "insert into NF_ENTRADA_NSERIE (COD_NF_ENTRADA_NSERIE, NUM_SERIE) values (:k, 'A1') returning COD_NF_ENTRADA_NSERIE",
       "insert into NF_ENTRADA_NSERIE (NUM_SERIE) values ('A2') returning COD_NF_ENTRADA_NSERIE"},
      {"PRODUTOS_NSERIE", "COD_PRODUTOS_NSERIE",
       "insert into PRODUTOS_NSERIE (COD_PRODUTOS_NSERIE, NUM_SERIE) values (:k, 'B1') returning COD_PRODUTOS_NSERIE",
       "insert into PRODUTOS_NSERIE (NUM_SERIE) values ('B2') returning COD_PRODUTOS_NSERIE"},
  };
  for (const auto& c : cases) {
    QString generator = QString("G") + c.key;
    // gen_id with step 0 reads the generator's current value without moving it, so adding 1 gives
    // the value the next generated key should take.
    auto next = [&] { return tr.scalar("select gen_id(" + generator + ", 0) from rdb$database").toInt() + 1; };
    // With the generator at 5, expected is 6. The key-0 insert must return 6, the NULL insert 7
    // and the insert without the key 8, and the final next() must give 9. This shows each insert
    // drew exactly one value and none kept the key it was given.
    int expected = next();
    EXPECT_EQ(tr.executeReturning(c.insertWithKey, {{"k", 0}})[0].toInt(), expected) << c.table << " key 0";
    EXPECT_EQ(tr.executeReturning(c.insertWithKey, {{"k", Value()}})[0].toInt(), expected + 1) << c.table << " NULL";
    EXPECT_EQ(tr.executeReturning(c.insertWithout)[0].toInt(), expected + 2) << c.table << " no key";
    EXPECT_EQ(next(), expected + 3) << c.table;
  }
  // Had the key-0 insert stored 0, CADASTRO would now hold two rows with key 0.
  EXPECT_EQ(count("select count(*) from CADASTRO where CODCLI = 0"), 1) << "the placeholder stays alone at 0";
}

// Inserts the rows each cascade case needs; keys are fixed so cases can
// name them.
void seedRegistrations(Transaction& tr) {
  // The rows form the chains the cascade cases cut. Products 10, 11 and 12; tank 20 of product 10;
  // pump 30 with nozzles 40 and 41, and pump 31 with nozzle 42. Group 50 with subgroup 51, both
  // named by product 12; customer 60 with channel 61 and contact 62, whose channel is 63. Order 70
  // with item 71; entry note 80 with item 81 and serials 82 and 83; inventory 90 with item 91,
  // which names product 12 by its reference '7891'.
  for (
      const char* sql : {
          "insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
          "APR_UND, TIPO_PRODUTO, ID_PRODUTOS) values (10, 'GC', 'Gasolina Comum', 0, 5.899, 0, 0, 'L', 1, 1)",
          "insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
          "APR_UND, TIPO_PRODUTO, ID_PRODUTOS) values (11, 'ET', 'Etanol', 0, 3.999, 0, 0, 'L', 1, 2)",
          "insert into TANQUE (COD_TANQUE, ID_TANQUE, LITROS, COD_PRODUTOS) values (20, 1, 15000, 10)",
          "insert into BOMBA (COD_BOMBA, ID_BOMBA, QNT_BICO, AUTO_AUTORIZA) values (30, 1, 3, 1)",
          "insert into BOMBA (COD_BOMBA, ID_BOMBA, QNT_BICO, AUTO_AUTORIZA) values (31, 2, 1, 1)",
          "insert into BICO (COD_BICO, COD_BOMBA, COD_TANQUE, COD_FRENTISTA, ID_BICO, COD_PRODUTOS) values (40, 30, 20, -1, 1, 10)",
          "insert into BICO (COD_BICO, COD_BOMBA, COD_TANQUE, COD_FRENTISTA, ID_BICO, COD_PRODUTOS) values (41, 30, -1, -1, 2, 11)",
          "insert into BICO (COD_BICO, COD_BOMBA, COD_TANQUE, COD_FRENTISTA, ID_BICO, COD_PRODUTOS) values (42, 31, -1, -1, 1, 10)",
          "insert into GRUPOP (CODGRUPOP, NOME) values (50, 'Lubrificantes')",
          "insert into SUBGRUPOP (CODSUBGRUPOP, CODGRUPOP, NOME) values (51, 50, 'Motor')",
          "insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
          "APR_UND, TIPO_PRODUTO, COD_GRUPOP, COD_SUBGRUPOP) values (12, '7891', 'Óleo 1L', 5, 29.9, 1, 0, 'UN', 0, 50, 51)",
          "insert into CADASTRO (CODCLI, NOME, TIPO) values (60, 'Transportes São João', 'C')",
          "insert into CADASTROFRM (CODCLIFRM, CODCLI, CODTIPOFRM, VALOR) values (61, 60, 1, '(11) 5555-0101')",
          "insert into CONTATO (CODCONT, CODCLI, NOME) values (62, 60, 'Conceição')",
          "insert into CONTATOFRM (CODCONTFRM, CODCONT, CODTIPOFRM, VALOR) values (63, 62, 3, 'conceicao@example.com')",
          "insert into PEDIDOS (COD_PEDIDOS, COD_VEND, COD_FORMA_PGT, IMP_OK, FIM_PED, COD_CAIXA_OP_CL, MODELO_NF, "
          "COD_CLI_DESTINATARIO) values (70, 1, 1, 0, 1, 1, '2D', -1)",
          "insert into PEDIDOS_ITENS (COD_PEDIDOS_ITENS, COD_PEDIDOS, COD_PRODUTOS, QUANTIDADE) values (71, 70, 12, 1)",
          "insert into NF_ENTRADA (COD_NF_ENTRADA, FISCAL, ICMS_SUBST_INT, NUM_NF) values (80, 1, 0, '123')",
          "insert into NF_ENTRADA_ITENS (COD_NF_ENTRADA_ITENS, COD_NF_ENTRADA, COD_PRODUTOS, QUANTIDADE, VALOR_IPI, "
          "SUBTOTAL) values (81, 80, 12, 2, 0, 59.8)",
          "insert into NF_ENTRADA_NSERIE (COD_NF_ENTRADA_NSERIE, COD_NF_ENTRADA_ITENS, COD_NF_ENTRADA, NUM_SERIE) values (82, 81, 80, 'S-1')",
          "insert into PRODUTOS_NSERIE (COD_PRODUTOS_NSERIE, NUM_SERIE, COD_NF_ENTRADA_ITENS, COD_PRODUTOS, COD_NF_ENTRADA) "
          "values (83, 'S-1', 81, 12, 80)",
          "insert into INVENTARIO (COD_INVENTARIO, OBS) values (90, 'Mensal')",
          "insert into INVENTARIO_ITENS (COD_INVENTARIO_ITENS, COD_INVENTARIO, COD_PRODUTOS, QUANTIDADE) values (91, 90, '7891', 5)",
      })
    tr.execute(sql);
}

TEST_F(Schema, DeletingAMasterRowDeletesWhatDependsOnIt) {
  // In the group case the subgroup goes, but product 12, which names both, stays. In the customer
  // case the kinds in TIPOFRM stay. The inventory case keeps nothing and checks only the removal.
  struct Case {
    const char* deletion;
    std::vector<const char*> gone;  // counts that must drop to 0
    std::vector<const char*> kept;  // counts that must stay above 0
  } cases[] = {
      {"delete from BOMBA where COD_BOMBA = 30",
       {"select count(*) from BICO where COD_BOMBA = 30"},
       {"select count(*) from BICO where COD_BICO = 42"}},
      {"delete from PRODUTOS where COD_PRODUTOS = 10",
       {"select count(*) from BICO where COD_PRODUTOS = 10"},
       {"select count(*) from BICO where COD_BICO = 41"}},
      {"delete from TANQUE where COD_TANQUE = 20",
       {"select count(*) from BICO where COD_TANQUE = 20"},
       {"select count(*) from BICO where COD_TANQUE = -1"}},
      {"delete from GRUPOP where CODGRUPOP = 50",
       {"select count(*) from SUBGRUPOP where CODGRUPOP = 50"},
       {"select count(*) from PRODUTOS where COD_PRODUTOS = 12"}},
      {"delete from CADASTRO where CODCLI = 60",
       {"select count(*) from CONTATO where CODCLI = 60", "select count(*) from CADASTROFRM where CODCLI = 60",
        "select count(*) from CONTATOFRM where CODCONT = 62"},
       {"select count(*) from TIPOFRM"}},
      {"delete from CONTATO where CODCONT = 62",
       {"select count(*) from CONTATOFRM where CODCONT = 62"},
       {"select count(*) from CADASTROFRM where CODCLI = 60"}},
      {"delete from TIPOFRM where CODTIPOFRM = 1",
       {"select count(*) from CADASTROFRM where CODTIPOFRM = 1"},
       {"select count(*) from CONTATOFRM where CODTIPOFRM = 3"}},
      {"delete from TIPOFRM where CODTIPOFRM = 3",
       {"select count(*) from CONTATOFRM where CODTIPOFRM = 3"},
       {"select count(*) from CADASTROFRM where CODTIPOFRM = 1"}},
      {"delete from PEDIDOS where COD_PEDIDOS = 70",
       {"select count(*) from PEDIDOS_ITENS where COD_PEDIDOS = 70"},
       {"select count(*) from PRODUTOS where COD_PRODUTOS = 12"}},
      {"delete from NF_ENTRADA where COD_NF_ENTRADA = 80",
       {"select count(*) from NF_ENTRADA_ITENS where COD_NF_ENTRADA = 80",
        "select count(*) from NF_ENTRADA_NSERIE where COD_NF_ENTRADA = 80",
        "select count(*) from PRODUTOS_NSERIE where COD_NF_ENTRADA = 80"},
       {"select count(*) from PRODUTOS where COD_PRODUTOS = 12"}},
      {"delete from INVENTARIO where COD_INVENTARIO = 90",
       {"select count(*) from INVENTARIO_ITENS where COD_INVENTARIO = 90"},
       {}},
  };
  // Each case seeds, deletes one master row, and checks that every gone count fell from above zero
  // to zero and every kept count stayed above zero. The kept counts show the cascade went no
  // further: nozzle 42 of pump 31 survives the deletion of pump 30.
  for (const auto& c : cases) {
    // Rolling back to this point removes the seed and the deletion, so the next case can insert
    // the same fixed keys again without clashing.
    Savepoint undo(tr);  // each case starts from the same rows
    seedRegistrations(tr);
    // A gone count that was already zero before the deletion would prove nothing, so the test
    // stops here.
    for (const char* sql : c.gone) ASSERT_GT(count(sql), 0) << c.deletion << ": seed " << sql;
    // The deletion must report exactly one affected row.
    EXPECT_EQ(tr.execute(c.deletion), 1) << c.deletion;
    for (const char* sql : c.gone) EXPECT_EQ(count(sql), 0) << c.deletion << ": " << sql;
    for (const char* sql : c.kept) EXPECT_GT(count(sql), 0) << c.deletion << ": " << sql;
    undo.rollback();
  }
}

TEST_F(Schema, ReferencesThatNameNoRowAreAllowed) {
  // Seeded first so that pump 31 and product 11, which the new nozzle names, exist.
  seedRegistrations(tr);
  // A new nozzle names no tank and no attendant; a coupon of a walk-in
  // customer names no company; a channel may come before its owner row.
  EXPECT_NO_THROW(
      tr.execute("insert into BICO (COD_BOMBA, COD_TANQUE, COD_FRENTISTA, ID_BICO, COD_PRODUTOS) "
                 "values (31, -1, -1, 2, 11)"));
  EXPECT_NO_THROW(tr.execute("insert into CADASTROFRM (CODCLI, CODTIPOFRM, VALOR) values (999, 1, '5555')"));
  // Order 70 in the seed names customer -1 as its recipient. With no such customer row, the seed's
  // success shows that reference is not enforced.
  EXPECT_EQ(count("select count(*) from CADASTRO where CODCLI = -1"), 0);
  // A foreign key that holds refuses an orphan: an item of no order.
  try {
    // This is the one statement here that must fail, since order 12345 does not exist. ADD_FAILURE
    // runs only if the insert is accepted; any DbError other than a foreign-key violation fails
    // the expectation below.
    tr.execute("insert into PEDIDOS_ITENS (COD_PEDIDOS, QUANTIDADE) values (12345, 1)");
    ADD_FAILURE() << "an item of no order was accepted";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.isForeignKeyViolation()) << e.message().toStdString();
  }
}

TEST_F(Schema, ContactKindActionFromTheStoredProcedure) {
  // Registering kind 40 with action 2 and getting 2 back shows the procedure reads TIPOFRM rather
  // than a fixed mapping. Kinds 5 and 777 both come back with action 0 rather than an error.
  tr.execute("insert into TIPOFRM (CODTIPOFRM, NOME, CODACAO) values (40, 'Skype', 2)");
  struct Case {
    Value kind;
    int action;
  } cases[] = {{40, 2}, {1, 1}, {4, 3}, {5, 0}, {777, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(tr.executeReturning("execute procedure SP_PROC_ACAO(:TIPO)", {{"TIPO", c.kind}})["ACAO"].toInt(),
              c.action)
        << c.kind.toString().toStdString();
}

// Checks rows the creation script inserts. It also checks that numeric columns the programs update
// by adding to them start at zero rather than NULL, since in SQL NULL plus a value stays NULL.
TEST_F(Schema, InitialContent) {
  EXPECT_EQ(count("select count(*) from TIPOFRM where CODTIPOFRM in (1, 2) and CODACAO = 1"), 2) << "phones";
  EXPECT_EQ(tr.scalar("select NOME from TRIBECF where NOME = 'T01'").toString(), "T01");
  EXPECT_EQ(count("select count(*) from SINTEGRA_TABELAS where TIPO = 'COD_POSSE'"), 3);
  // The default point of sale has an open session whose totals add up.
  Row session = *tr.selectOne(
      "select * from CAIXAOPCL where codcaixaopcl in "
      "(select max(codcaixaopcl) from CAIXAOPCL where CODPDV = :CODPDV)",
      {{"CODPDV", 0}});
  EXPECT_EQ(session["STATE"].toInt(), 1);
  tr.execute("update CAIXAOPCL set Tot_Vendas = Tot_Vendas + :v, EmCartao = EmCartao + :v where CODCAIXAOPCL = :k",
             {{"v", Decimal(1250, 2)}, {"k", session["CODCAIXAOPCL"]}});
  Row after = *tr.selectOne("select Tot_Vendas, EmCartao, EmDinheiro from CAIXAOPCL where CODCAIXAOPCL = :k",
                            {{"k", session["CODCAIXAOPCL"]}});
  // The total equals the amount added only if it started at zero.
  EXPECT_EQ(after["TOT_VENDAS"].toDecimal(), Decimal(1250, 2));
  // EmDinheiro is not named in the update, so it keeps its initial value.
  EXPECT_EQ(after["EMDINHEIRO"].toDecimal(), Decimal());
  // Likewise a tank registered without a volume can be lowered.
  tr.execute("insert into TANQUE (ID_TANQUE, LITROS, COD_PRODUTOS) values (3, 5000, 0)");
  // LITROS_ATUAL is not given in the insert. A result equal to the negated amount shows it
  // defaulted to zero and that a negative level is accepted.
  tr.execute("update TANQUE set LITROS_ATUAL = LITROS_ATUAL - :l where ID_TANQUE = 3", {{"l", Decimal(10500, 3)}});
  EXPECT_EQ(tr.scalar("select LITROS_ATUAL from TANQUE where ID_TANQUE = 3").toDecimal(), Decimal(-10500, 3));
}

// The expected order ignores case and accents: lowercase 'bruno' sits between 'Ângela' and 'Caio',
// 'Çedilha' sorts as C and 'Édson' as E. A byte-wise UTF-8 order would put 'bruno' and every
// accented name after 'Zélia'.
TEST_F(Schema, PortugueseTextCompareAndSort) {
  EXPECT_EQ(tr.scalar("select trim(rdb$character_set_name) from rdb$database").toString(), "UTF8");
  // Every row gets ID_FRENTISTA 1, so the inserts also show that column carries no unique key.
  for (const char* name : {"Zélia", "Álvaro", "bruno", "Ângela", "Caio", "Édson", "Çedilha"})
    tr.execute("insert into FRENTISTA (ID_FRENTISTA, NOME) values (1, :n)", {{"n", name}});
  std::vector<QString> order;
  for (const Row& r : tr.select("select NOME from FRENTISTA order by NOME")) order.push_back(r[0].toString());
  EXPECT_EQ(order, (std::vector<QString>{"Álvaro", "Ângela", "bruno", "Caio", "Çedilha", "Édson", "Zélia"}));
  // upper must map accented lowercase letters to their accented capitals, not leave them
  // unchanged.
  EXPECT_EQ(tr.scalar("select upper(cast(:t as varchar(50))) from rdb$database", {{"t", "ação é órgão"}}).toString(),
            "AÇÃO É ÓRGÃO");
  // Both sides are upper-cased, so the pattern finds 'Çedilha' whatever case it was stored in.
  EXPECT_EQ(count("select count(*) from FRENTISTA where upper(NOME) like upper(:1)", {{"1", "%ÇED%"}}), 1);
}

}  // namespace
