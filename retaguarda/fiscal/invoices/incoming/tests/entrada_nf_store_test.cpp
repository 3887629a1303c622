// The incoming note's store on a fresh station database: saves and re-saves
// with their stock, purchase data, items and serial units; a failed save
// leaving nothing; the listing's cancel, re-enable and delete; the checks
// the entry makes against stored notes and units.
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_store.h"

#include <gtest/gtest.h>

#include "db/testing/fresh_database.h"
#include "shared/db/error.h"

namespace vexo::fiscal {
namespace {

Decimal dec(const char* text) { return *Decimal::parse(text); }

class EntradaNfStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = db::Attachment::connect(fresh.embedded());
    run("insert into CADASTRO (NOME, TIPO, UF, CGCCPF, INSCESTRG) values "
        "('DISTRIBUIDORA SUL', 'F', 'SP', "
        "'11222333000181', '110042490114')");
    supplier = value("select max(CODCLI) from CADASTRO").toInt64();
    plain = product("100", "OLEO 1L", 0);
    serial = product("200", "BOMBA DAGUA", 1);
  }
  void TearDown() override { db = {}; }

  void run(const QString& sql, const db::Params& params = {}) {
    db::Transaction t(db);
    t.execute(sql, params);
    t.commit();
  }
  db::Value value(const QString& sql, const db::Params& params = {}) {
    db::Transaction t(db);
    return t.scalar(sql, params);
  }
  qint64 product(const QString& reference, const QString& name, int serialFlag) {
    run("insert into PRODUTOS (REFERENCIA, NOME, TIPO_PRODUTO, EST_ATUAL, "
        "PRC_CUSTO, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, APR_UND) values (:R, :N, 0, 10, 1, 9.99, 0, :S, "
        "'Un')",
        {{"R", reference}, {"N", name}, {"S", serialFlag}});
    return value("select COD_PRODUTOS from PRODUTOS where REFERENCIA = :R", {{"R", reference}}).toInt64();
  }
  Decimal stock(qint64 product) {
    return value("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = :P", {{"P", product}}).toDecimal();
  }
  QStringList unitsInStock() {
    db::Transaction t(db);
    QStringList out;
    for (const auto& row : t.select("select NUM_SERIE from PRODUTOS_NSERIE order by NUM_SERIE"))
      out << row[0].toString();
    return out;
  }
  qint64 rows(const QString& table) { return value("select count(*) from " + table).toInt64(); }

  IncomingItem item(qint64 product, const QString& reference, const char* quantity, const char* price,
                    bool serialFlag = false) {
    IncomingItem i;
    i.product = product;
    i.reference = reference;
    i.name = "PRODUTO " + reference;
    i.fiscalClass = "8413";
    i.taxSituation = "000";
    i.unit = "Un";
    i.quantity = dec(quantity);
    i.unitPrice = dec(price);
    i.subtotal = (i.quantity * i.unitPrice).rounded(2);
    i.icmsRate = dec("18");
    i.serial = serialFlag;
    return i;
  }
  // A note of the supplier with a serial product (newest, two units) over a
  // plain one.
  IncomingNote note() {
    IncomingNote n;
    n.supplier = supplier;
    n.header = {{"NUM_NF", "4711"},
                {"NUM_FORM", "1"},
                {"CFOP", 1102},
                {"DATAHORA_EMISSAO", QDateTime(QDate(2026, 12, 1), QTime(0, 0))},
                {"DATAHORA_RECEBIMENTO", QDateTime(QDate(2026, 12, 2), QTime(9, 30))},
                {"VALOR_TOTALPRODUTO", dec("330")},
                {"VALOR_TOTALNF", dec("330")},
                {"BASE_ICMS", dec("330")}};
    n.items = {item(serial, "200", "2", "150", true), item(plain, "100", "3", "10")};
    n.units = {{serial, "SN-2", 90, QDate(2027, 12, 2)}, {serial, "SN-1", 0, {}}};
    return n;
  }
  qint64 save(const IncomingNote& n) {
    db::Transaction t(db);
    const qint64 key = saveIncomingNote(t, n, {7, 3});
    t.commit();
    return key;
  }
  template <typename F>
  auto inTransaction(F f) {
    db::Transaction t(db);
    auto result = f(t);
    t.commit();
    return result;
  }

  db::testing::FreshDatabase fresh;
  db::Attachment db;
  qint64 supplier = 0, plain = 0, serial = 0;
};

TEST_F(EntradaNfStoreTest, NewNoteBringsItsGoodsUnitsAndPurchaseDataIn) {
  const qint64 key = save(note());
  EXPECT_GT(key, 0);
  EXPECT_EQ(stock(serial), dec("12"));
  EXPECT_EQ(stock(plain), dec("13"));
  EXPECT_EQ(value("select PRC_CUSTO from PRODUTOS where COD_PRODUTOS = :P", {{"P", serial}}).toDecimal(), dec("150"));
  EXPECT_EQ(value("select ULT_COMPRA from PRODUTOS where COD_PRODUTOS = :P", {{"P", plain}}).toDateTime(),
            QDateTime(QDate(2026, 12, 2), QTime(9, 30)));
  EXPECT_EQ(value("select COD_CLI_FORNECEDOR from PRODUTOS where COD_PRODUTOS = :P", {{"P", plain}}).toInt64(),
            supplier);
  // The row listed first (the one added last) is item 1.
  EXPECT_EQ(value("select REF_PRODUTOS from NF_ENTRADA_ITENS where NUM_ITEM = 1").toString(), "200");
  // The header: its key, the supplier's copy and what every save sets.
  db::Transaction t(db);
  auto header = *t.selectOne("select * from NF_ENTRADA where COD_NF_ENTRADA = :K", {{"K", key}});
  EXPECT_EQ(header["NOME_FORNECEDOR"].toString(), "DISTRIBUIDORA SUL");
  EXPECT_EQ(header["CNPJ_FORNECEDOR"].toString(), "11222333000181");
  EXPECT_EQ(header["MODELO_NF"].toString(), "1A");
  EXPECT_EQ(header["EMITENTE_NF"].toString(), "T");
  EXPECT_EQ(header["SITUACAO_NF"].toString(), "N");
  // Each unit in the note and in stock, with its item; no supplier date is
  // NULL.
  EXPECT_EQ(unitsInStock(), (QStringList{"SN-1", "SN-2"}));
  auto unit = *t.selectOne(
      "select s.FIM_GARANTIA_FABRICANTE, s.PRC_CUSTO, s.DATA_COMPRA, i.REF_PRODUTOS from PRODUTOS_NSERIE s "
      "join NF_ENTRADA_ITENS i on i.COD_NF_ENTRADA_ITENS = "
      "s.COD_NF_ENTRADA_ITENS where s.NUM_SERIE = 'SN-1'");
  EXPECT_TRUE(unit[0].isNull());
  EXPECT_EQ(unit[1].toDecimal(), dec("150"));
  EXPECT_EQ(unit[2].toDateTime().date(), QDate(2026, 12, 2));
  EXPECT_EQ(unit[3].toString(), "200");
  EXPECT_EQ(t.scalar("select FIM_GARANTIA_FABRICANTE from NF_ENTRADA_NSERIE "
                     "where NUM_SERIE = 'SN-2'")
                .toDateTime(),
            QDateTime(QDate(2027, 12, 2), QTime(0, 0)));
}

TEST_F(EntradaNfStoreTest, ReSavesMoveOnlyWhatChanged) {
  IncomingNote n = note();
  n.key = save(n);
  for (auto& i : n.items) i.state = ItemState::Loaded;

  // Unchanged: the stock stays, the note keeps one set of rows.
  EXPECT_EQ(save(n), *n.key);
  EXPECT_EQ(stock(serial), dec("12"));
  EXPECT_EQ(stock(plain), dec("13"));
  EXPECT_EQ(rows("NF_ENTRADA_ITENS"), 2);
  EXPECT_EQ(rows("NF_ENTRADA_NSERIE"), 2);
  EXPECT_EQ(unitsInStock(), (QStringList{"SN-1", "SN-2"}));

  // The plain product's quantity grows by 2 at a lower net cost.
  n.items[1].quantity = dec("5");
  n.items[1].subtotal = dec("40");
  n.items[1].state = ItemState::Changed;
  save(n);
  EXPECT_EQ(stock(plain), dec("15"));
  EXPECT_EQ(value("select PRC_CUSTO from PRODUTOS where COD_PRODUTOS = :P", {{"P", plain}}).toDecimal(), dec("8"));
}

TEST_F(EntradaNfStoreTest, AUnitSoldBetweenTwoSavesStaysSold) {
  IncomingNote n = note();
  n.key = save(n);
  // The island sells SN-1: its stock row goes, the sale keeps the number.
  run("delete from PRODUTOS_NSERIE where NUM_SERIE = 'SN-1'");
  run("insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, NUM_SERIE, "
      "PRODUTO, QUANTIDADE) values (0, :P, "
      "'SN-1', 'BOMBA DAGUA', 1)",
      {{"P", serial}});
  run("update PRODUTOS set EST_ATUAL = EST_ATUAL - 1 where COD_PRODUTOS = :P", {{"P", serial}});

  // The note gets a third unit on a quantity of 3.
  n.items[0].quantity = dec("3");
  n.items[0].subtotal = dec("450");
  n.items[0].state = ItemState::Changed;
  n.units.insert(n.units.begin(), IncomingUnit{serial, "SN-3", 0, {}});
  save(n);
  EXPECT_EQ(unitsInStock(), (QStringList{"SN-2", "SN-3"}));
  EXPECT_EQ(rows("NF_ENTRADA_NSERIE"), 3);
  EXPECT_EQ(stock(serial), dec("12"));  // 10 + 3 received - 1 sold
}

TEST_F(EntradaNfStoreTest, AFailedSaveStoresNothing) {
  IncomingNote n = note();
  n.key = save(n);
  for (auto& i : n.items) i.state = ItemState::Loaded;
  // A serial number longer than its column fails after the stock was taken
  // back.
  n.units.front().number = QString(40, 'X');
  {
    db::Transaction t(db);
    EXPECT_THROW(saveIncomingNote(t, n), db::DbError);
    t.rollback();
  }
  EXPECT_EQ(stock(serial), dec("12"));
  EXPECT_EQ(stock(plain), dec("13"));
  EXPECT_EQ(rows("NF_ENTRADA_ITENS"), 2);
  EXPECT_EQ(unitsInStock(), (QStringList{"SN-1", "SN-2"}));

  // A new note fails the same way: no header is left.
  n.key.reset();
  n.header.set("NUM_NF", "4712");
  {
    db::Transaction t(db);
    EXPECT_THROW(saveIncomingNote(t, n), db::DbError);
    t.rollback();
  }
  EXPECT_EQ(rows("NF_ENTRADA where COD_NF_ENTRADA > 0"), 1);
}

TEST_F(EntradaNfStoreTest, CancelledNoteSavesItsHeaderOnly) {
  IncomingNote n = note();
  n.key = save(n);
  ASSERT_TRUE(inTransaction([&](db::Transaction& t) { return cancelIncomingNote(t, *n.key); }));
  n.header.set("NUM_FORM", "2");
  n.items.pop_back();
  save(n);
  EXPECT_EQ(value("select NUM_FORM from NF_ENTRADA where COD_NF_ENTRADA = :K", {{"K", *n.key}}).toString(), "2");
  EXPECT_EQ(rows("NF_ENTRADA_ITENS"), 2);
  EXPECT_EQ(stock(plain), dec("10"));
}

TEST_F(EntradaNfStoreTest, CancelAndReEnableMoveStockAndUnitsOnce) {
  const qint64 key = save(note());
  run("delete from PRODUTOS_NSERIE where NUM_SERIE = 'SN-1'");  // sold meanwhile
  run("insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, NUM_SERIE, "
      "QUANTIDADE) values (0, :P, 'SN-1', 1)",
      {{"P", serial}});
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(inTransaction([&](db::Transaction& t) { return cancelIncomingNote(t, key); }), round == 0);
    EXPECT_EQ(stock(plain), dec("10"));
    EXPECT_TRUE(unitsInStock().isEmpty());
  }
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(inTransaction([&](db::Transaction& t) { return enableIncomingNote(t, key); }), round == 0);
    EXPECT_EQ(stock(plain), dec("13"));
    EXPECT_EQ(unitsInStock(), QStringList{"SN-2"});
  }
  EXPECT_EQ(value("select PRC_CUSTO from PRODUTOS_NSERIE where NUM_SERIE = 'SN-2'").toDecimal(), dec("150"));
}

// A unit an active outgoing note sold (its units hold it, not its items)
// stays sold when the incoming note is cancelled and enabled again.
TEST_F(EntradaNfStoreTest, AUnitAnOutgoingNoteSoldStaysSoldThroughCancelAndEnable) {
  const qint64 key = save(note());
  run("insert into PEDIDOS (COD_VEND, COD_FORMA_PGT, IMP_OK, FIM_PED, COD_CAIXA_OP_CL, MODELO_NF, SITUACAO_NF) "
      "values (0, 0, 0, 0, 0, '1A', 'N')");
  run("insert into PEDIDOS_NSERIE (COD_PEDIDOS, COD_PRODUTOS_NSERIE, COD_PRODUTOS, NUM_SERIE) "
      "select max(COD_PEDIDOS), 99, :P, 'SN-1' from PEDIDOS",
      {{"P", serial}});
  run("delete from PRODUTOS_NSERIE where NUM_SERIE = 'SN-1'");
  EXPECT_TRUE(inTransaction([&](db::Transaction& t) { return cancelIncomingNote(t, key); }));
  EXPECT_TRUE(inTransaction([&](db::Transaction& t) { return enableIncomingNote(t, key); }));
  EXPECT_EQ(unitsInStock(), QStringList{"SN-2"});
}

TEST_F(EntradaNfStoreTest, DeleteTakesAnActiveNotesStockBackOnly) {
  const qint64 active = save(note());
  IncomingNote other = note();
  other.header.set("NUM_NF", "4712");
  other.units = {{serial, "SN-8", 0, {}}, {serial, "SN-9", 0, {}}};
  const qint64 cancelled = save(other);
  inTransaction([&](db::Transaction& t) { return cancelIncomingNote(t, cancelled); });
  EXPECT_EQ(stock(plain), dec("13"));

  EXPECT_TRUE(inTransaction([&](db::Transaction& t) { return deleteIncomingNote(t, cancelled); }));
  EXPECT_EQ(stock(plain), dec("13"));
  EXPECT_TRUE(inTransaction([&](db::Transaction& t) { return deleteIncomingNote(t, active); }));
  EXPECT_EQ(stock(plain), dec("10"));
  EXPECT_TRUE(unitsInStock().isEmpty());
  EXPECT_EQ(rows("NF_ENTRADA_ITENS"), 0);
  EXPECT_FALSE(inTransaction([&](db::Transaction& t) { return deleteIncomingNote(t, active); }));
  EXPECT_FALSE(inTransaction([&](db::Transaction& t) { return deleteIncomingNote(t, 0); }));
}

// The note gives only its bases: each item stores its share by value (the
// ICMS base among the items with a rate), the last one taking the cent.
TEST_F(EntradaNfStoreTest, EachItemStoresItsShareOfTheNotesBases) {
  IncomingNote n = note();
  n.items = {item(serial, "200", "1", "100"), item(plain, "100", "1", "50"), item(plain, "100", "1", "30")};
  n.items[1].icmsRate = dec("12");
  n.items[2].icmsRate = dec("0");
  n.units = {{serial, "SN-1", 0, {}}};
  n.figures.icmsBase = dec("150");
  n.figures.icmsSubstBase = dec("100");
  const qint64 key = save(n);
  db::Transaction t(db);
  QStringList bases;
  for (const auto& row :
       t.select("select BASE_ICMS, BASE_ICMS_SUBST from NF_ENTRADA_ITENS where COD_NF_ENTRADA = :K order by NUM_ITEM",
                {{"K", key}}))
    bases << row[0].toString() + "|" + row[1].toString();
  EXPECT_EQ(bases, (QStringList{"100.000|55.560", "50.000|27.780", "0.000|16.660"}))
      << "100 x 100/180 = 55,56 and 27,78; the last 100 - 83,34";
}

TEST_F(EntradaNfStoreTest, ChecksAgainstStoredNotesAndUnits) {
  const qint64 key = save(note());
  db::Transaction t(db);
  EXPECT_TRUE(noteNumberTaken(t, supplier, "4711"));
  EXPECT_FALSE(noteNumberTaken(t, supplier, "4711", key));  // the note itself, in edit
  EXPECT_FALSE(noteNumberTaken(t, supplier + 1, "4711"));   // another supplier's number

  t.execute(
      "insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, NUM_SERIE, PRODUTO, QUANTIDADE) values (0, :P, "
      "'100', 'VENDIDO', 1)",
      {{"P", serial}});
  t.execute(
      "insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, NUM_SERIE, PRODUTO, QUANTIDADE) values (0, :P, "
      "'SN-2', 'VENDIDO', 1)",
      {{"P", serial}});
  // "100" is a reference, was sold and is no unit: the reference comes first.
  EXPECT_EQ(serialConflict(t, "100")->kind, SerialConflict::ProductReference);
  EXPECT_EQ(serialConflict(t, "100")->product, "OLEO 1L");
  // SN-2 was sold and is in stock: the sale comes first.
  auto sold = serialConflict(t, "SN-2");
  EXPECT_EQ(sold->kind, SerialConflict::Sold);
  EXPECT_EQ(sold->product, "VENDIDO");
  EXPECT_EQ(sold->reference, "200");
  EXPECT_EQ(serialConflict(t, "SN-1")->kind, SerialConflict::InStock);
  EXPECT_EQ(serialConflict(t, "SN-1")->reference, "200");
  EXPECT_FALSE(serialConflict(t, "SN-7"));
  t.rollback();

  db::Transaction r(db);
  const auto units = storedUnits(r, key);
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].number, "SN-2");
  EXPECT_EQ(units[0].customerWarrantyDays, 90);
  EXPECT_EQ(units[0].supplierWarrantyEnd, QDate(2027, 12, 2));
  EXPECT_FALSE(units[1].supplierWarrantyEnd.isValid());
}

}  // namespace
}  // namespace vexo::fiscal
