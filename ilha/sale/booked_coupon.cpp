/*
 * Reads and updates this island's booked coupons in ILHA_CUPOM and undoes a booked order. Each
 * function opens its own db::Transaction on the given attachment and ends it before returning, so
 * calls share no state. undoBooking locks the PEDIDOS row first and takes the order's totals out
 * of its cash session. It then returns shop stock, copies the order's fuelings and serial units
 * back to BICOENC_TEMP and PRODUTOS_NSERIE, and deletes the order. All of this happens in one
 * transaction that is rolled back on any exception.
 */
#include "ilha/sale/booked_coupon.h"

#include "ilha/sale/sale_booking.h"
#include "base/text/format.h"

namespace vexo::ilha {
namespace {

// Columns follow the order of kCouponColumns; a null CANCELAR counts as not marked, and the
// printer serial is trimmed.
BookedCoupon couponFrom(const db::Row& row) {
  return {row[0].toInt(), row[1].toInt(), row[2].toString().trimmed(), !row[3].isNull() && row[3].toInt() != 0,
          row[4].toDecimal()};
}

// Ends in a space so callers can append their where clause directly.
const char* const kCouponColumns =
    "select c.COD_PEDIDOS, c.COO, c.ECF_SERIE, c.CANCELAR, p.VALOR_TOTALNF from ILHA_CUPOM c join PEDIDOS p on "
    "p.COD_PEDIDOS = c.COD_PEDIDOS ";

// The cash session's totals without the order, whatever its state now.
void takeFromSession(db::Transaction& t, const db::Row& order) {
  // order holds VALOR_TOTALNF, DESCONTO, COD_FORMA_PGT and COD_CAIXA_OP_CL, as undoBooking selects
  // them. The payment form picks which per-payment column also loses the total. An order of 50.00
  // with a 5.00 discount lowers Tot_Vendas, EmCaixaFechamento and that column by 50.00, and
  // Tot_Descontos by 5.00.
  const QString column = cashSessionColumn(order[2].toInt());
  t.execute(QString("Update CAIXAOPCL set Tot_Vendas = Tot_Vendas - :TOTAL, EmCaixaFechamento = EmCaixaFechamento - "
                    ":TOTAL, %1 = %1 - :TOTAL, Tot_Descontos = Tot_Descontos - :DESCONTO where CODCAIXAOPCL = :C")
                .arg(column),
            {{"TOTAL", order[0].toDecimal()}, {"DESCONTO", order[1].toDecimal()}, {"C", order[3]}});
}

}  // namespace

bool hasBookedCoupons(const db::Attachment& attachment, int codPdv) {
  db::Transaction t(attachment);
  // Counts only rows of this point of sale with this island's station name.
  const bool any = t.scalar("select count(*) from ILHA_CUPOM where CODPDV = :CODPDV and ESTACAO = :ESTACAO",
                            {{"CODPDV", codPdv}, {"ESTACAO", islandName()}})
                       .toInt() > 0;
  t.commit();
  return any;
}

std::optional<BookedCoupon> bookedCoupon(const db::Attachment& attachment, const QString& serial, int coo) {
  db::Transaction t(attachment);
  // Looked up by printer serial and COO alone, with no filter on point of sale or station.
  const auto row = t.selectOne(QString(kCouponColumns) + "where c.ECF_SERIE = :SERIE and c.COO = :COO",
                               {{"SERIE", serial}, {"COO", coo}});
  t.commit();
  if (!row) return std::nullopt;
  return couponFrom(*row);
}

std::vector<BookedCoupon> couponsMarkedToCancel(const db::Attachment& attachment, int codPdv) {
  db::Transaction t(attachment);
  std::vector<BookedCoupon> found;
  for (const db::Row& row :
       t.select(QString(kCouponColumns) + "where c.CODPDV = :CODPDV and c.ESTACAO = :ESTACAO and c.CANCELAR = 1",
                {{"CODPDV", codPdv}, {"ESTACAO", islandName()}}))
    found.push_back(couponFrom(row));
  t.commit();
  return found;
}

void markCouponToCancel(const db::Attachment& attachment, int order, bool marked) {
  db::Transaction t(attachment);
  // Unmarking writes null rather than 0; couponFrom reads both as not marked.
  t.execute("update ILHA_CUPOM set CANCELAR = :M where COD_PEDIDOS = :P",
            {{"M", marked ? db::Value(1) : db::Value()}, {"P", order}});
  t.commit();
}

bool undoBooking(const db::Attachment& attachment, int order, std::optional<int> codPdv) {
  db::Transaction t(attachment);
  try {
    // The order row is locked before anything changes. A missing order rolls back and returns
    // false, leaving the session untouched.
    const auto row = t.selectOne(
        "select VALOR_TOTALNF, DESCONTO, COD_FORMA_PGT, COD_CAIXA_OP_CL from PEDIDOS where COD_PEDIDOS = :P with lock",
        {{"P", order}});
    if (!row) {
      t.rollback();
      return false;
    }
    takeFromSession(t, *row);
    // Shop rows carry no serial number; fuelings and serial units come back whole.
    t.execute(
        "merge into PRODUTOS p using (select REF_PRODUTOS, sum(QUANTIDADE) Q from PEDIDOS_ITENS where COD_PEDIDOS = :P "
        "and NUM_SERIE is null group by REF_PRODUTOS) i on p.REFERENCIA = i.REF_PRODUTOS when matched then update set "
        "EST_ATUAL = p.EST_ATUAL + i.Q",
        {{"P", order}});
    t.execute(QString("insert into BICOENC_TEMP (%1) select %1 from ILHA_CUPOM_BICOENC where COD_PEDIDOS = :P")
                  .arg(kFuelingColumns),
              {{"P", order}});
    t.execute(QString("insert into PRODUTOS_NSERIE (%1) select %1 from ILHA_CUPOM_NSERIE where COD_PEDIDOS = :P")
                  .arg(kSerialUnitColumns),
              {{"P", order}});
    t.execute("delete from PEDIDOS where COD_PEDIDOS = :P", {{"P", order}});  // its items and coupon with it
    // For order 1234 of 45.5 the notice reads "pedido 1234, R$ 45.50, " followed by the payment's
    // text.
    if (codPdv)
      addNotice(t, *codPdv,
                {NoticeKind::Undone, QString("pedido %1, R$ %2, %3")
                                         .arg(order)
                                         .arg(text::formatNumber((*row)[0].toDecimal(), u"0.00"))
                                         .arg(paymentText((*row)[2].toInt()))});
    t.commit();
    return true;
  } catch (...) {
    t.rollback();
    throw;
  }
}

}  // namespace vexo::ilha
