// The booking of a sale over a fresh station database: every column of the
// order and its items, stock, serial units, waiting fuelings and the cash
// session, all or nothing, and two islands selling the same fueling.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ilha/sale/printer_memory.h"
#include "ilha/sale/sale_booking.h"
#include "ilha/sale/sale_catalog.h"
#include "ilha/sale/testing/island_database_fixture.h"
#include "shared/db/error.h"
#include "base/text/format.h"

using namespace vexo;
using namespace vexo::ilha;

namespace {

enum { Cartao = 3 };
constexpr int kModel = 1;  // the printer model a reservation records

// Dereferences the parse result without a check, so every caller passes a well-formed literal such
// as "10.000".
Decimal dec(const char* text) { return *Decimal::parse(text); }

// Each test starts from a fresh station database. SetUp seeds three products, one serial unit, one
// waiting fueling and three cash sessions, then builds a three-row order with a discount that most
// tests book.
class Booking : public vexo::ilha::testing::IslandDatabaseFixture {
 protected:
  // sale() hands out a pointer to this order, so it must outlive every SaleBooking built from it.
  SaleOrder order;

  void SetUp() override {
    // The base fixture runs first, so the database exists before the inserts below.
    IslandDatabaseFixture::SetUp();
    // Shop product 10 has stock 50 and sells at 25.90. Two units make the 51.80 row and take the
    // stock to 48.
    sql("insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
        "APR_UND, ALIQUOTA_ICMS, COD_ECF) values (10, '789', 'Óleo de motor', 50, 25.90, 0, 0, 'UN', 17, 1)");
    // ENABLE_NUMSERIE = 1 sells product 20 one serial unit at a time, at 199.00 a unit.
    sql("insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
        "APR_UND) values (20, 'RAD', 'Rádio automotivo', 3, 199.00, 0, 1, 'UN')");
    // A product whose reference is the fuel's number: the fueling must not lower it.
    sql("insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
        "APR_UND) values (30, '7', 'Aditivo', 9, 10, 0, 0, 'UN')");
    // Serial unit SN-0001 of product 20, bought on invoice 5 at cost 120. Booking it copies cost,
    // warranty end and invoice onto the item and deletes this row.
    sql("insert into PRODUTOS_NSERIE (COD_PRODUTOS_NSERIE, NUM_SERIE, COD_PRODUTOS, PRC_CUSTO, DATA_COMPRA, "
        "FIM_GARANTIA_FABRICANTE, COD_NF_ENTRADA) values (1, 'SN-0001', 20, 120, '2026-01-10', '2027-01-10', 5)");
    // Waiting fueling 41 of fuel 7: 10 litres at 5.890 is 58.90. Booking it removes the row.
    sql("insert into BICOENC_TEMP (COD_BICOENC_TEMP, ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, "
        "PRODUTOS_DESC, NIVEL_PRECO, LITROS, PRECO, DINHEIRO) values (41, 1, 1, 1, 7, 'Gasolina Comum', 1, "
        "10.000, 5.890, 58.90)");
    // PDV 3 has one open session, 11, which the sale below books into.
    sql("insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (11, 3, 1)");
    // PDV 5 has an open row, but its last row (13) is closed. The refusal test relies on that row
    // order.
    sql("insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (12, 5, 1)");
    sql("insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (13, 5, 0)");
    // Commits the seed so the bookings, which reach the database through dm.IBDatabase1(), read
    // it.
    dm.IBTransaction1().commitRetaining();

    SaleCatalog catalog(dm.IBTransaction1(), "T01");
    // Adds 2 units × 25.90 = 51.80. With 199.00 and 58.90 the products total 309.70.
    order.addProduct(*catalog.productByReference("789"), dec("2"));
    order.addSerialUnit(*catalog.productByReference("RAD"), *catalog.serialUnit("SN-0001"));
    // Mirrors BICOENC_TEMP row 41 value for value, so the booking finds and removes that row.
    WaitingFueling f;
    f.code = 41, f.nozzle = 1, f.pump = 1, f.attendant = 1, f.fuel = 7, f.description = "Gasolina Comum";
    f.litres = dec("10.000"), f.price = dec("5.890"), f.amount = dec("58.90");
    order.addFueling(f);
    // Gives a total due of 309.70 − 1.80 = 307.90, the figure checked on the order and the
    // session.
    order.setDiscount(dec("1.80"));
  }

  // Defaults to card payment at PDV 3, whose open session is 11. The attendant is 1, with the
  // walk-in customer label.
  SaleToBook sale(int paymentKind = Cartao, int pdv = 3) { return {&order, 1, paymentKind, "Venda Avulso.", pdv}; }
  // Dereferences unchecked, so the statement must return a row.
  db::Row one(const QString& statement) { return *dm.IBTransaction1().selectOne(statement); }
  db::Value value(const QString& statement) { return dm.IBTransaction1().scalar(statement); }
  // Appends its argument to the query, so callers may pass a table with a where clause, e.g.
  // "PEDIDOS where MODELO_NF = '2D'".
  int count(const QString& table) { return value("select count(*) from " + table).toInt(); }
  // Compares columns as text. Decimal columns go through toDecimal instead.
  static QString at(const db::Row& row, const char* column) { return row[row.indexOf(column)].toString(); }
};

TEST_F(Booking, StoresTheOrderItsItemsStockSerialUnitFuelingAndSession) {
  SaleBooking booking(dm.IBDatabase1(), sale());
  // book() returns the new PEDIDOS key. The commit on the next line makes its writes readable by
  // the checks.
  const int key = booking.book();
  dm.IBTransaction1().commitRetaining();

  const db::Row p = one(QString("select * from PEDIDOS where COD_PEDIDOS = %1").arg(key));
  // -1 is the customer code of a sale with no customer. NUM_ITENS 3 counts the fueling, the serial
  // unit and the shop row.
  const std::vector<std::pair<const char*, QString>> order_columns{{"COD_VEND", "1"},
                                                                   {"COD_CLI_DESTINATARIO", "-1"},
                                                                   {"EMITENTE_NF", "P"},
                                                                   {"NUM_ITENS", "3"},
                                                                   {"DESCONTO", "1.800"},
                                                                   {"VALOR_TOTALPRODUTO", "309.70"},
                                                                   {"BASE_ICMS", "309.70"},
                                                                   {"VALOR_TOTALNF", "307.90"},
                                                                   {"VALOR_ICMS", "4.400"},
                                                                   {"VALOR_IPI", "0.000"},
                                                                   {"COD_FORMA_PGT", "3"},
                                                                   {"FORMA_PGT", "3 - Cartão"},
                                                                   {"FIM_PED", "1"},
                                                                   {"COD_CAIXA_OP_CL", "11"},
                                                                   {"NOME_DESTINATARIO", "Venda Avulso."},
                                                                   {"CODPDV", "3"},
                                                                   {"MODELO_NF", "2D"},
                                                                   {"SITUACAO_NF", "0"},
                                                                   {"IMP_OK", "0"},
                                                                   {"IMP_TIPO", "Cupom Fiscal"},
                                                                   {"ULTATUALCODSETOR", "0"},
                                                                   {"ULTATUALCODSETORUSER", "0"},
                                                                   {"CNPJ_DESTINATARIO", ""}};
  for (const auto& [column, expected] : order_columns) {
    // Money columns are compared as Decimal, so text scale ("1.800" against "1.80") does not
    // matter.
    if (QString(column) == "VALOR_TOTALPRODUTO" || QString(column) == "BASE_ICMS" ||
        QString(column) == "VALOR_TOTALNF" || QString(column) == "DESCONTO" || QString(column) == "VALOR_ICMS" ||
        QString(column) == "VALOR_IPI")
      EXPECT_EQ(p[p.indexOf(column)].toDecimal(), dec(expected.toUtf8().constData())) << column;
    else EXPECT_EQ(at(p, column), expected) << column;
  }
  // Only checked as set, since the timestamp is the booking's own moment.
  EXPECT_FALSE(p[p.indexOf("DATAHORA")].isNull());

  // Items from the newest: the fueling, the serial unit, the shop row.
  const auto items = dm.IBTransaction1().select(
      QString("select * from PEDIDOS_ITENS where COD_PEDIDOS = %1 order by NUM_ITEM").arg(key));
  ASSERT_EQ(items.size(), 3u);
  // The fueling's REF_PRODUTOS holds the formatted date of today, not a product reference.
  const QString today = text::formatDate(QDate::currentDate());
  struct Expect {
    const char* column;
    QString fuel, serial, shop;
  };
  // Each line gives one column's expected text for the fuel, serial and shop items. The fuel takes
  // its fuel number as NUM_SERIE and COD_ECF 0.
  const std::vector<Expect> expected{
      {"NUM_ITEM", "1", "2", "3"},
      {"COD_PRODUTOS", "7", "20", "10"},
      {"PRODUTO", "Gasolina Comum", "Rádio automotivo", "Óleo de motor"},
      {"REF_PRODUTOS", today, "RAD", "789"},
      {"NUM_SERIE", "7", "SN-0001", ""},
      {"COD_NF_ENTRADA", "", "5", ""},
      {"PRM_ENABLED", "0", "0", "0"},
      {"COD_ECF", "0", "1", "1"},
      {"APR_UND", "", "UN", "UN"},
      {"ENABLED", "", "", ""},
  };
  for (const Expect& e : expected) {
    // Index 0 is NUM_ITEM 1, the fueling, since the query orders by NUM_ITEM.
    EXPECT_EQ(at(items[0], e.column), e.fuel) << e.column;
    EXPECT_EQ(at(items[1], e.column), e.serial) << e.column;
    EXPECT_EQ(at(items[2], e.column), e.shop) << e.column;
  }
  // A fueling's quantity is its litres: 10.
  EXPECT_EQ(items[0][items[0].indexOf("QUANTIDADE")].toDecimal(), dec("10"));
  EXPECT_EQ(items[0][items[0].indexOf("SUBTOTAL")].toDecimal(), dec("58.90"));
  EXPECT_EQ(items[2][items[2].indexOf("PRC_VENDA")].toDecimal(), dec("25.90"));
  // 25.90 × 2 = 51.80.
  EXPECT_EQ(items[2][items[2].indexOf("BASE_ICMS")].toDecimal(), dec("51.80"));
  EXPECT_EQ(items[2][items[2].indexOf("ALIQUOTA_ICMS")].toDecimal(), dec("17"));
  EXPECT_EQ(items[1][items[1].indexOf("PRC_CUSTO_NSERIE")].toDecimal(), dec("120"));
  EXPECT_EQ(items[1][items[1].indexOf("FIM_GARANTIA_FABRICANTE")].toDate(), QDate(2027, 1, 10));
  // The fuel item's warranty end is the booking date, not a stored one.
  EXPECT_EQ(items[0][items[0].indexOf("FIM_GARANTIA_FABRICANTE")].toDate(), QDate::currentDate());
  EXPECT_TRUE(items[2][items[2].indexOf("DATA_COMPRA_NSERIE")].isNull());

  // 50 in stock less the 2 sold.
  EXPECT_EQ(value("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = 10").toDecimal(), dec("48"));
  EXPECT_EQ(value("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = 30").toDecimal(), dec("9"));
  // Sold serial units and fuelings leave their waiting tables, so neither can be sold again.
  EXPECT_EQ(count("PRODUTOS_NSERIE"), 0);
  EXPECT_EQ(count("BICOENC_TEMP"), 0);

  // Session 11 takes the whole 307.90 as sales and as card money. The other money columns stay 0,
  // and the 1.80 discount goes to TOT_DESCONTOS.
  const db::Row s = one("select * from CAIXAOPCL where CODCAIXAOPCL = 11");
  for (const auto& [column, amount] : std::vector<std::pair<const char*, const char*>>{{"TOT_VENDAS", "307.90"},
                                                                                       {"EMCAIXAFECHAMENTO", "307.90"},
                                                                                       {"EMCARTAO", "307.90"},
                                                                                       {"EMDINHEIRO", "0"},
                                                                                       {"EMCHEQUE", "0"},
                                                                                       {"EMOUTROS", "0"},
                                                                                       {"TOT_DESCONTOS", "1.80"}})
    EXPECT_EQ(s[s.indexOf(column)].toDecimal(), dec(amount)) << column;
}

TEST_F(Booking, EachPaymentKindAddsToItsOwnSessionColumn) {
  // Card (3) is covered by the first test. These kinds map to the other three session columns.
  const std::vector<std::pair<int, const char*>> kinds{{1, "EMDINHEIRO"}, {2, "EMCHEQUE"}, {4, "EMOUTROS"}};
  SaleOrder shop;
  // A one-row order of 25.90, booked once per kind.
  shop.addProduct(*SaleCatalog(dm.IBTransaction1(), "T01").productByReference("789"), dec("1"));
  for (const auto& [kind, column] : kinds) {
    SaleBooking(dm.IBDatabase1(), {&shop, 1, kind, "Venda Avulso.", 3}).book();
    dm.IBTransaction1().commitRetaining();
    // Each column holds exactly 25.90 after its own booking. So no kind adds to another kind's
    // column.
    EXPECT_EQ(value(QString("select %1 from CAIXAOPCL where CODCAIXAOPCL = 11").arg(column)).toDecimal(), dec("25.90"))
        << column;
  }
  // Three bookings of 25.90: 77.70.
  EXPECT_EQ(value("select TOT_VENDAS from CAIXAOPCL where CODCAIXAOPCL = 11").toDecimal(), dec("77.70"));
}

TEST_F(Booking, AClosedOrMissingSessionRefusesBeforeAnythingIsWritten) {
  for (int pdv : {5, 9}) {  // the last row of 5 is closed; 9 has none
    SaleBooking booking(dm.IBDatabase1(), sale(Cartao, pdv));
    // Both reserve() and book() check the session, so neither step can start a sale without one.
    EXPECT_THROW(booking.reserve(kModel, 1), SaleRefused) << pdv;
    EXPECT_THROW(booking.book(), SaleRefused) << pdv;
  }
  // The free function gives the open session of a PDV, or nullopt when its last row is closed or
  // missing.
  EXPECT_EQ(openCashSession(dm.IBTransaction1(), 3), 11);
  EXPECT_EQ(openCashSession(dm.IBTransaction1(), 5), std::nullopt);
  // The refusals wrote no order.
  EXPECT_EQ(count("PEDIDOS where MODELO_NF = '2D'"), 0);
}

TEST_F(Booking, AFailureInTheMiddleLeavesNothingAndTheRetryBooksOnce) {
  dm.IBTransaction1().executeDdl("create exception E_TEST_FAILURE 'falha de teste'");
  // The trigger fails every item insert while this session's FAIL context is '1'. This breaks the
  // booking after the order row and before its items.
  dm.IBTransaction1().executeDdl(
      "create trigger T_TEST_FAILURE for PEDIDOS_ITENS before insert as begin "
      "if (exists(select 1 from RDB$DATABASE where rdb$get_context('USER_SESSION', 'FAIL') = '1')) then "
      "exception E_TEST_FAILURE; end");
  // Commits the DDL before the trigger is armed.
  dm.IBTransaction1().commitRetaining();
  // USER_SESSION context belongs to this attachment, so the failure hits only bookings made
  // through it.
  dm.IBTransaction1().scalar("select rdb$set_context('USER_SESSION', 'FAIL', '1') from RDB$DATABASE");

  SaleBooking booking(dm.IBDatabase1(), sale());
  booking.reserve(kModel, 1);  // the coupon would print here
  // The database error reaches the caller as db::DbError, not as SaleRefused.
  EXPECT_THROW(booking.book(), db::DbError);
  dm.IBTransaction1().commitRetaining();
  // The reservation and its two held rows outlive the failed booking. The shop row holds nothing.
  EXPECT_EQ(count("ILHA_RESERVA"), 1) << "the printed sale stays reserved";
  EXPECT_EQ(count("ILHA_RESERVA_ITENS"), 2) << "its fueling and serial unit";
  EXPECT_EQ(count("PEDIDOS where MODELO_NF = '2D'"), 0);
  // Every write of the booking rolled back: items, stock-side tables and the session total.
  EXPECT_EQ(count("PEDIDOS_ITENS"), 0);
  EXPECT_EQ(count("BICOENC_TEMP"), 1);
  EXPECT_EQ(count("PRODUTOS_NSERIE"), 1);
  EXPECT_EQ(value("select TOT_VENDAS from CAIXAOPCL where CODCAIXAOPCL = 11").toDecimal(), dec("0"));

  // Clearing the context disarms the trigger.
  dm.IBTransaction1().scalar("select rdb$set_context('USER_SESSION', 'FAIL', null) from RDB$DATABASE");
  booking.book();  // the booking alone, again
  dm.IBTransaction1().commitRetaining();
  EXPECT_EQ(count("PEDIDOS where MODELO_NF = '2D'"), 1);
  EXPECT_EQ(count("PEDIDOS_ITENS"), 3);
  // A successful booking deletes its reservation and that reservation's held rows.
  EXPECT_EQ(count("ILHA_RESERVA"), 0);
  EXPECT_EQ(count("ILHA_RESERVA_ITENS"), 0);
  EXPECT_THROW(booking.book(), SaleRefused) << "a booked reservation is never booked twice";
  dm.IBTransaction1().commitRetaining();
  EXPECT_EQ(count("PEDIDOS where MODELO_NF = '2D'"), 1);
}

TEST_F(Booking, TwoIslandsSellingOneFuelingBookItOnce) {
  // A second attachment to the same embedded database stands in as a second island.
  auto other = db::Attachment::connect(database.embedded());
  SaleBooking first(dm.IBDatabase1(), sale());
  SaleBooking second(other, sale());
  first.reserve(kModel, 1);
  try {
    // The first island's reservation already holds fueling 41, so the second one is refused.
    second.reserve(kModel, 1);
    FAIL() << "the second island reserved a fueling the first holds";
  } catch (const SaleRefused& e) {
    // Its held sale's number; both run here under this island's name.
    const int held = dm.IBTransaction1().scalar("select max(COD_ILHA_RESERVA) from ILHA_RESERVA").toInt();
    EXPECT_TRUE(e.text().contains(QString("está na venda guardada nº %1 desta ilha").arg(held)))
        << e.text().toStdString();
  }
  const int key = first.book();
  EXPECT_GT(key, 0);
  try {
    // Once booked, the fueling has left BICOENC_TEMP. The refusal now says it was sold, not held.
    second.reserve(kModel, 2);
    FAIL() << "a sold fueling was sold again";
  } catch (const SaleRefused& e) {
    EXPECT_TRUE(e.text().contains("já foi vendido")) << e.text().toStdString();
  }
  dm.IBTransaction1().commitRetaining();
  EXPECT_EQ(count("PEDIDOS where MODELO_NF = '2D'"), 1);
}

// A sale held for the supervisor since its printer lost its memory (RETIDA)
// is neither released nor booked on the printer's word, even by a
// settlement that read it before it was held: only the supervisor's decision
// books it, without a coupon of the new memory to cancel.
TEST_F(Booking, ASaleHeldForTheSupervisorGoesOnlyByTheSupervisorsDecision) {
  int key = 0;
  {
    SaleBooking printed(dm.IBDatabase1(), sale());
    // The reservation records printer BE0001 and expected coupon 8. No book() follows, and the
    // object goes out of scope.
    printed.reserve(kModel, 8, "BE0001");  // its coupon printed, its island then stopped
    // reservation() gives the key of the ILHA_RESERVA row just written.
    key = printed.reservation();
  }
  // A non-null RETIDA marks the sale as held for the supervisor.
  sql(QString("update ILHA_RESERVA set RETIDA = 'memória perdida' where COD_ILHA_RESERVA = %1").arg(key));
  dm.IBTransaction1().commitRetaining();
  // Release is refused while RETIDA is set.
  EXPECT_FALSE(releaseReservation(dm.IBDatabase1(), key, Notice{NoticeKind::Released, "venda"}, 3));
  SaleBooking settlement(dm.IBDatabase1(), sale());
  // resume() makes this booking act on the existing reservation instead of reserving anew.
  settlement.resume(key);
  EXPECT_THROW(settlement.book(), SaleRefused);
  dm.IBTransaction1().commitRetaining();
  EXPECT_EQ(count("ILHA_RESERVA"), 1);
  // No notice was written for the refused release.
  EXPECT_EQ(count("ILHA_AVISO"), 0);
  EXPECT_EQ(count("PEDIDOS where MODELO_NF = '2D'"), 0);

  // DECISAO = 1 is the supervisor's decision that lets the held sale book.
  sql(QString("update ILHA_RESERVA set DECISAO = 1 where COD_ILHA_RESERVA = %1").arg(key));
  dm.IBTransaction1().commitRetaining();
  SaleBooking decided(dm.IBDatabase1(), sale());
  decided.resume(key);
  EXPECT_GT(decided.book(), 0);
  dm.IBTransaction1().commitRetaining();
  EXPECT_EQ(count("PEDIDOS where MODELO_NF = '2D'"), 1);
  EXPECT_EQ(count("ILHA_RESERVA"), 0);
  // No ILHA_CUPOM row is left for the booked sale.
  EXPECT_EQ(count("ILHA_CUPOM"), 0);
}

// A reading below the counter seen holds, with the loss noted, the sales
// reserved on that printer before; one under way (its island holds it
// locked) is left to its island, and the rest are held all the same.
TEST_F(Booking, AReadingBelowTheCounterSeenHoldsTheSalesReservedOnThatPrinter) {
  {
    SaleBooking stopped(dm.IBDatabase1(), sale());
    stopped.reserve(kModel, 8, "BE0001");  // its island stopped after the coupon
  }
  SaleCatalog catalog(dm.IBTransaction1(), "T01");
  SaleOrder shop;
  shop.addProduct(*catalog.productByReference("789"), dec("1"));
  auto other = db::Attachment::connect(database.embedded());
  SaleBooking underWay(other, {&shop, 1, Cartao, "Venda Avulso.", 3});
  // Expected coupon 9 on the same printer, reserved through the second attachment.
  underWay.reserve(kModel, 9, "BE0001");
  // The printer record says coupon 8 is the highest seen on BE0001.
  sql("insert into ILHA_ECF (COD_ILHA_ECF, ECF_SERIE, COO_MAIOR, DATAHORA) values (gen_id(GCOD_ILHA_ECF, 1), "
      "'BE0001', 8, current_timestamp)");
  dm.IBTransaction1().commitRetaining();

  // A reading of 0 on BE0001 is below the 8 seen, so a loss is reported with seen = 8.
  const auto loss = notePrinterReading(dm.IBDatabase1(), CouponState{0, false, "BE0001"});
  ASSERT_TRUE(loss.has_value());
  EXPECT_EQ(loss->seen, 8);
  dm.IBTransaction1().commitRetaining();
  // Reservation 8 is now held, with a RETIDA text naming the wiped memory.
  EXPECT_EQ(count("ILHA_RESERVA where COO_ESPERADO = 8 and RETIDA containing 'memória foi apagada'"), 1);
  EXPECT_EQ(count("ILHA_RESERVA where COO_ESPERADO = 9 and RETIDA is null"), 1) << "the sale under way";
  // The printer record now restarts from 0 and keeps 8 as the lost counter.
  EXPECT_EQ(count("ILHA_ECF where COO_MAIOR = 0 and COO_PERDIDO = 8"), 1);
  // A reading of 1 is above the new 0, so no further loss is noted.
  EXPECT_FALSE(notePrinterReading(dm.IBDatabase1(), CouponState{1, false, "BE0001"}).has_value());
}

// Another island's held sale is named with its point of sale and station.
TEST_F(Booking, AFuelingHeldByAnotherIslandIsRefusedNamingThatIslandAndItsSale) {
  // Reservation 90 belongs to PDV 5 at station caixa2:/opt/ilha, unlike this island.
  sql("insert into ILHA_RESERVA (COD_ILHA_RESERVA, CODPDV, ESTACAO, MODELO_ECF, DATAHORA, PEDIDO) values (90, 5, "
      "'caixa2:/opt/ilha', 1, current_timestamp, '{}')");
  // Holds every waiting fueling, which here is only 41.
  sql("insert into ILHA_RESERVA_ITENS (COD_ILHA_RESERVA, COD_BICOENC_TEMP) select 90, COD_BICOENC_TEMP from "
      "BICOENC_TEMP");
  dm.IBTransaction1().commitRetaining();
  try {
    SaleBooking(dm.IBDatabase1(), sale()).reserve(kModel, 1);
    FAIL() << "a fueling another island holds was reserved";
  } catch (const SaleRefused& e) {
    // The refusal names PDV 5, the station and reservation 90.
    EXPECT_TRUE(
        e.text().endsWith("está sendo vendido em outra ilha (PDV 5, estação caixa2:/opt/ilha, venda guardada nº 90)."))
        << e.text().toStdString();
  }
}

TEST_F(Booking, ACustomerSaleTakesItsDocumentsCutToTheirColumns) {
  // The document text is longer than 30 characters.
  sql("insert into CADASTRO (CODCLI, NOME, CGCCPF, INSCESTRG, UF, BLOQUEADO) values (8, 'Transportes', "
      "'12.345.678/0001-90-AAAAAAAAAAAAAAAAAAAA', '110.042.490.114', 'SP', 0)");
  dm.IBTransaction1().commitRetaining();
  // A customer code replaces -1 and brings the customer's documents and state into the order.
  order.SaleCustomerCode = 8;
  const QString longName = QString(60, QChar('N'));
  // Payment kind 1, with a 60-character customer label.
  const int key = SaleBooking(dm.IBDatabase1(), {&order, 1, 1, longName, 3}).book();
  dm.IBTransaction1().commitRetaining();
  const db::Row p = one(QString("select * from PEDIDOS where COD_PEDIDOS = %1").arg(key));
  EXPECT_EQ(at(p, "COD_CLI_DESTINATARIO"), "8");
  // The document is cut to its first 30 characters.
  EXPECT_EQ(at(p, "CNPJ_DESTINATARIO"), QString("12.345.678/0001-90-AAAAAAAAAAAAAAAAAAAA").left(30));
  EXPECT_EQ(at(p, "IE_DESTINATARIO"), "110.042.490.114");
  EXPECT_EQ(at(p, "UF_DESTINATARIO"), "SP");
  // The name is cut to 50 characters.
  EXPECT_EQ(at(p, "NOME_DESTINATARIO"), longName.left(50));
}

// A reservation an earlier version stored keeps each row as the list's 26
// texts; it is read back as the same typed rows, and booked alike.
TEST_F(Booking, AReservationStoredAsTheListsTextsIsReadBackAsTypedRows) {
  // Writes each row in the older JSON layout. The typed fields are given as text and the columns
  // as their list texts.
  QJsonArray rows;
  for (const SaleRow& r : order.rows()) {
    QJsonArray texts;
    for (int c = 0; c < sub::Count; ++c) texts.append(r.sub[c]);
    // Derives the row kind name from the row: fueling, serial unit or shop.
    const char* kind = r.fueling() ? "abastecimento" : r.kind == SaleRow::Kind::Serial ? "serie" : "loja";
    rows.append(QJsonObject{{"tipo", kind},
                            {"referencia", r.caption},
                            {"colunas", texts},
                            {"quantidade", QString::fromStdString(r.quantity.toString())},
                            {"preco", QString::fromStdString(r.price.toString())},
                            {"valor", QString::fromStdString(r.amount.toString())},
                            {"produto", r.productCode},
                            {"precoLista", QString::fromStdString(r.listPrice.toString())}});
  }
  // The older top-level fields. The discount is text "1.80", which the reading must turn back into
  // the total due.
  const QJsonObject stored{{"atendente", 1},     {"pagamento", Cartao},
                           {"cliente", -1},      {"nomeCliente", "Venda Avulso."},
                           {"desconto", "1.80"}, {"linhas", rows}};
  // The station is islandName() and the PDV is 3, so reservationsOf(3) lists this row as the
  // island's own.
  dm.IBTransaction1().execute(
      "insert into ILHA_RESERVA (CODPDV, ESTACAO, MODELO_ECF, COO_ESPERADO, DATAHORA, PEDIDO) values (3, :E, 1, 7, "
      "current_timestamp, :P)",
      {{"E", islandName()}, {"P", QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact))}});
  dm.IBTransaction1().commitRetaining();

  const auto found = reservationsOf(dm.IBDatabase1(), 3);
  ASSERT_EQ(found.size(), 1u);
  const auto& read = found[0].order.rows();
  ASSERT_EQ(read.size(), order.rows().size());
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(read[i].caption.toStdString());
    // Every list column reads back as the text it was stored from.
    for (int c = 0; c < sub::Count; ++c) EXPECT_EQ(read[i].sub[c], order.rows()[i].sub[c]) << "column " << c;
    EXPECT_EQ(read[i].kind, order.rows()[i].kind);
    EXPECT_EQ(read[i].fuelingCode, order.rows()[i].fuelingCode);
    EXPECT_EQ(read[i].warrantyEnd, order.rows()[i].warrantyEnd);
    EXPECT_EQ(read[i].invoice, order.rows()[i].invoice);
    EXPECT_EQ(read[i].icmsValue, order.rows()[i].icmsValue);
  }
  // Products of 309.70 less the 1.80 discount give a total due of 307.90.
  EXPECT_EQ(found[0].order.totalDue(), dec("307.90"));
}

}  // namespace
