// Benchmark of the island's booking (label bench): one order of a shop
// product, a serial unit and a waiting fueling, reserved and then booked by
// SaleBooking, against the same statements sent bare through the database
// layer, on the local server. It prints both and their ratio (kept under
// 2); the machines are shared, so nothing here is a timed assertion.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "db/testing/fresh_database.h"
#include "ilha/sale/sale_booking.h"
#include "ilha/sale/sale_catalog.h"
#include "shared/db/db.h"

using namespace vexo;
using namespace vexo::ilha;

namespace {

// Each pass uses two separate fuelings and serial units: index i for SaleBooking and kOrders + i
// for bare. That is why SetUp seeds 2 * kOrders of each, which is 300 rows for 150 orders.
constexpr int kOrders = 150;

// Parses a fixed literal into a Decimal. Every text passed here is a well-formed decimal.
Decimal dec(const char* text) { return *Decimal::parse(text); }

class BookingBench : public ::testing::Test {
 protected:
  // Seeds the station in one committed transaction, then reads the products, units and fuelings
  // back through SaleCatalog. The orders therefore carry the catalog's own view of the rows.
  void SetUp() override {
    VEXO_REQUIRE_SERVER();
    station = db::Attachment::connect(*fresh.server());
    db::Transaction t(station);
    t.execute(
        "insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
        "APR_UND) values (10, '789', 'Oleo de motor', 5000, 25.90, 0, 0, 'UN')");
    t.execute(
        "insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
        "APR_UND) values (20, 'RAD', 'Radio', 5000, 199, 0, 1, 'UN')");
    t.execute("insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (900, 3, 1)");
    // A single execute block inserts 'SN-1' to 'SN-300' for product 20 and 300 identical waiting
    // fuelings of 10 L x 5.89 = 58.90. This avoids 600 round trips.
    t.executeDdl(
        QString("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                "insert into PRODUTOS_NSERIE (NUM_SERIE, COD_PRODUTOS, PRC_CUSTO) values ('SN-' || :i, 20, 120); "
                "insert into BICOENC_TEMP (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, PRODUTOS_DESC, "
                "NIVEL_PRECO, LITROS, PRECO, DINHEIRO) values (1, 1, 1, 7, 'Gasolina', 1, 10, 5.89, 58.9); "
                "i = i + 1; end end")
            .arg(2 * kOrders));
    // Committed before the read transaction opens, so that transaction sees the seeded rows.
    t.commit();
    db::Transaction read(station);
    SaleCatalog catalog(read, "T01");
    shop = *catalog.productByReference("789");
    serial = *catalog.productByReference("RAD");
    // Ordering by the generated keys keeps units[i] and fuelings[i] in insertion order. The two
    // index ranges used per pass never overlap.
    for (const db::Row& r : read.select("select NUM_SERIE from PRODUTOS_NSERIE order by COD_PRODUTOS_NSERIE"))
      units.push_back(*catalog.serialUnit(r[0].toString()));
    for (const db::Row& r : read.select("select COD_BICOENC_TEMP from BICOENC_TEMP order by COD_BICOENC_TEMP")) {
      WaitingFueling f;
      // Copies the values inserted above, one field per comma-separated assignment.
      f.code = r[0].toInt(), f.nozzle = 1, f.pump = 1, f.attendant = 1, f.fuel = 7, f.description = "Gasolina";
      f.litres = dec("10"), f.price = dec("5.89"), f.amount = dec("58.90");
      fuelings.push_back(f);
    }
    read.commit();
  }
  void TearDown() override { station.close(); }

  // Two units of product 10 at 25.90 (51.80), the Radio at 199 and the fueling at 58.90 add up to
  // 309.70. That is the total bare writes by hand.
  SaleOrder order(int i) {
    SaleOrder o;
    o.addProduct(shop, dec("2"));
    o.addSerialUnit(serial, units[i]);
    o.addFueling(fuelings[i]);
    return o;
  }

  // The statements a reserved booking sends, bare.
  void bare(int i) {
    // The reservation phase commits on its own before booking starts. It holds the session lookup,
    // a header with a 600-character order text, and one link each for the fueling and the unit,
    // each followed by an existence count.
    db::Transaction reserve(station);
    reserve.scalar(
        "Select CODCAIXAOPCL, STATE from CAIXAOPCL where codcaixaopcl = (Select max(codcaixaopcl) from "
        "CAIXAOPCL where (CODPDV = :P))",
        {{"P", 3}});
    // The key returned by the header insert ties the item links to the header and is what the
    // booking phase deletes.
    const int key = reserve
                        .executeReturning(
                            "insert into ILHA_RESERVA (CODPDV, ESTACAO, MODELO_ECF, COO_ESPERADO, "
                            "DATAHORA, PEDIDO) values (3, 'ilha', 1, :C, current_timestamp, :T) "
                            "returning COD_ILHA_RESERVA",
                            {{"C", i}, {"T", QString(600, 'x')}})[0]
                        .toInt();
    reserve.execute("insert into ILHA_RESERVA_ITENS (COD_ILHA_RESERVA, COD_BICOENC_TEMP) values (:R, :C)",
                    {{"R", key}, {"C", fuelings[i].code}});
    reserve.scalar("select count(*) from BICOENC_TEMP where COD_BICOENC_TEMP = :C", {{"C", fuelings[i].code}});
    reserve.execute("insert into ILHA_RESERVA_ITENS (COD_ILHA_RESERVA, NUM_SERIE) values (:R, :N)",
                    {{"R", key}, {"N", units[i].number}});
    reserve.scalar("select count(*) from PRODUTOS_NSERIE where NUM_SERIE = :N", {{"N", units[i].number}});
    reserve.commit();

    db::Transaction book(station);
    // The reservation, fueling and serial unit are each locked before anything consumes them.
    book.selectOne("select COD_ILHA_RESERVA from ILHA_RESERVA where COD_ILHA_RESERVA = :K with lock", {{"K", key}});
    book.execute("delete from ILHA_RESERVA where COD_ILHA_RESERVA = :K", {{"K", key}});
    book.scalar(
        "Select CODCAIXAOPCL, STATE from CAIXAOPCL where codcaixaopcl = (Select max(codcaixaopcl) from CAIXAOPCL "
        "where (CODPDV = :P))",
        {{"P", 3}});
    book.selectOne("select COD_BICOENC_TEMP from BICOENC_TEMP where COD_BICOENC_TEMP = :C with lock",
                   {{"C", fuelings[i].code}});
    book.selectOne("select NUM_SERIE from PRODUTOS_NSERIE where NUM_SERIE = :N with lock", {{"N", units[i].number}});
    // Totals, payment and session 900 are fixed values that match the order built by order(i).
    const int pedido = book.executeReturning(
                               "insert into PEDIDOS (COD_VEND, COD_CLI_DESTINATARIO, EMITENTE_NF, NUM_ITENS, DESCONTO, "
                               "VALOR_TOTALPRODUTO, VALOR_TOTALNF, COD_FORMA_PGT, FORMA_PGT, FIM_PED, COD_CAIXA_OP_CL, "
                               "NOME_DESTINATARIO, CODPDV, MODELO_NF, DATAHORA, SITUACAO_NF, IMP_OK, IMP_TIPO) values "
                               "(1, -1, 'P', 3, 0, 309.70, 309.70, 3, '3 - Cartão', 1, 900, 'Venda Avulso.', 3, '2D', "
                               "current_timestamp, '0', 0, 'Cupom Fiscal') returning COD_PEDIDOS")[0]
                           .toInt();
    // The coupon kept for its cancel, with the fueling and the unit it takes.
    book.execute(
        "insert into ILHA_CUPOM (COD_PEDIDOS, CODPDV, ESTACAO, ECF_SERIE, COO) values (:P, 3, 'ilha', "
        "'EMU00000000000000001', :C)",
        {{"P", pedido}, {"C", i}});
    // The fueling's columns are copied into the coupon archive before its row is deleted below.
    // Reversing that order would leave nothing to copy.
    book.execute(QString("insert into ILHA_CUPOM_BICOENC (COD_PEDIDOS, %1) select :P, %1 from BICOENC_TEMP where "
                         "COD_BICOENC_TEMP = :C")
                     .arg(kFuelingColumns),
                 {{"P", pedido}, {"C", fuelings[i].code}});
    // The same applies to the serial unit: it is archived before its PRODUTOS_NSERIE row is
    // deleted.
    book.execute(QString("insert into ILHA_CUPOM_NSERIE (COD_PEDIDOS, %1) select :P, %1 from PRODUTOS_NSERIE where "
                         "NUM_SERIE = :N")
                     .arg(kSerialUnitColumns),
                 {{"P", pedido}, {"N", units[i].number}});
    // Three item rows match the order's item count. All of them carry the shop product's values.
    for (int item = 1; item <= 3; ++item)
      book.execute(
          "insert into PEDIDOS_ITENS (COD_PEDIDOS, NUM_ITEM, COD_PRODUTOS, PRODUTO, QUANTIDADE, PRC_VENDA, "
          "SUBTOTAL, DATAHORA) values (:P, :I, 10, 'Oleo de motor', 2, 25.90, 51.80, current_timestamp)",
          {{"P", pedido}, {"I", item}});
    // Takes the 2 units sold from the shop product's stock.
    book.execute("Update Produtos set EST_ATUAL = EST_ATUAL - 2 where REFERENCIA = '789'");
    book.execute("delete from Produtos_NSerie where NUM_SERIE = :N", {{"N", units[i].number}});
    book.execute("delete from BICOENC_TEMP where COD_BICOENC_TEMP = :C", {{"C", fuelings[i].code}});
    // The session totals grow by the order total only while session 900 is still open (STATE = 1).
    book.execute(
        "Update CAIXAOPCL set Tot_Vendas = Tot_Vendas + 309.70, EmCaixaFechamento = EmCaixaFechamento + "
        "309.70, EMCARTAO = EMCARTAO + 309.70, Tot_Descontos = Tot_Descontos + 0 where CODCAIXAOPCL = 900 "
        "and STATE = 1");
    book.commit();
  }

  // Declared before station, so members are destroyed in reverse order and the attachment goes
  // before the database. TearDown also closes it explicitly.
  db::testing::FreshDatabase fresh;
  db::Attachment station;
  SaleProduct shop, serial;
  std::vector<SerialUnit> units;
  std::vector<WaitingFueling> fuelings;
};

TEST_F(BookingBench, ReservedBookingAgainstItsBareStatements) {
  std::vector<double> booked, sent;
  for (int i = 0; i < kOrders; ++i) {
    // Alternate, so that both see the same database as it grows.
    QElapsedTimer timer;
    // The order is built before the timer starts, so only the booking itself is measured.
    const SaleOrder o = order(i);
    timer.start();
    SaleBooking booking(station, {&o, 1, 3, "Venda Avulso.", 3});
    booking.reserve(1, i + 1, "EMU00000000000000001");  // a printed coupon, kept for its cancel
    booking.book();
    booked.push_back(double(timer.nsecsElapsed()) / 1e6);
    timer.restart();
    // The timer restarts, so the bare statements are measured from zero.
    bare(kOrders + i);  // fuelings and units of its own
    sent.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  // Takes a copy, sorts it and returns the upper middle element; for 150 samples that is index 75.
  // The median is used because a few slow runs on a shared machine would skew an average.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  // The ratio is only printed; nothing asserts on it.
  const double ratio = median(booked) / median(sent);
  std::printf(
      "booking of one order (3 items), median of %d: SaleBooking %.2f ms, bare statements %.2f ms, "
      "ratio %.2f\n",
      kOrders, median(booked), median(sent), ratio);
}

}  // namespace
