/*
 * Writes a pump's sale into the station database. record() runs over its fuelings in one
 * transaction and, when the sale may be recorded, skips those that the nozzle's last BICOENC row
 * already holds. write() inserts the permanent and the waiting rows and lowers the stock. Any
 * failure rolls the whole transaction back.
 */
#include "monitoria/forecourt/bicoenc_recorder.h"

#include "shared/db/error.h"
#include "shared/db/value.h"
#include "base/text/decimal.h"
#include "base/clock/clock.h"

namespace vexo::monitoria {
namespace {

const QString kColumns = QStringLiteral(
    " (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, ENC_LITROS, ENC_DINHEIRO,\n"
    "PRODUTOS_DESC, NIVEL_PRECO, LITROS, DINHEIRO, PRECO, DATAHORA, ID_TANQUE, UNIDADE) values\n"
    "(:ID_BICO, :ID_BOMBA, :COD_FRENTISTA, :ID_PRODUTOS, :ENC_LITROS, :ENC_DINHEIRO,\n"
    ":PRODUTOS_DESC, :NIVEL_PRECO, :LITROS, :DINHEIRO, :PRECO, :DATAHORA, :ID_TANQUE, :UNIDADE)");

// Scaled counts become Decimals at the scale they are counted in: 3 for thousandths of a litre and
// of the price, 2 for cents.
Decimal litres(std::int64_t thousandths) { return Decimal(thousandths, 3); }
Decimal money(std::int64_t cents) { return Decimal(cents, 2); }

// The row's values; the time is taken anew for each row.
db::Params rowOf(const Fueling& f) {
  return {{"ID_BICO", f.nozzle},
          {"ID_BOMBA", f.pump},
          {"COD_FRENTISTA", f.attendant},
          {"ID_PRODUTOS", f.product},
          {"ENC_LITROS", litres(f.volumeTotal)},
          {"ENC_DINHEIRO", money(f.moneyTotal)},
          {"PRODUTOS_DESC", f.productName.left(BicoencRecorder::kProductNameWidth)},
          {"NIVEL_PRECO", f.priceLevel},
          {"LITROS", litres(f.millilitres)},
          {"DINHEIRO", money(f.cents)},
          {"PRECO", Decimal(f.price, 3)},
          {"DATAHORA", clock().now()},
          {"ID_TANQUE", f.tank},
          {"UNIDADE", f.unit.left(BicoencRecorder::kUnitWidth)}};
}

}  // namespace

void BicoencRecorder::record(const std::vector<Fueling>& sale, bool mayBeRecorded) {
  db::Transaction tr(database_, db::TransactionOptions::readCommitted());
  try {
    for (const Fueling& f : sale)
      if (!(mayBeRecorded && isLastRecord(tr, f))) write(tr, f);
    tr.commit();
  } catch (...) {
    // The transaction is rolled back and the error rethrown, so a failure after some writes leaves
    // none of the sale behind.
    tr.rollback();
    throw;
  }
}

bool BicoencRecorder::isLastRecord(db::Transaction& tr, const Fueling& f) {
  // A 0 mL sale leaves the totals as they were: nothing tells it from the
  // nozzle's last record, so it is recorded.
  if (f.millilitres == 0) return false;
  // BICOENC, not BICOENC_TEMP: the island deletes the fuelings it sells.
  std::optional<db::Row> last = tr.selectOne(
      "select first 1 ID_PRODUTOS, LITROS, DINHEIRO, PRECO, ENC_LITROS, ENC_DINHEIRO from BICOENC "
      "where ID_BOMBA = :ID_BOMBA and ID_BICO = :ID_BICO order by COD_BICOENC desc",
      {{"ID_BOMBA", f.pump}, {"ID_BICO", f.nozzle}});
  // A nozzle with no BICOENC row yet has nothing to match.
  if (!last) return false;
  const db::Row& r = *last;
  // A match needs every value to be equal at the scale rowOf writes it with. A null fuel never
  // matches.
  return !r["ID_PRODUTOS"].isNull() && r["ID_PRODUTOS"].toInt() == f.product &&
         r["LITROS"].toDecimal() == litres(f.millilitres) && r["DINHEIRO"].toDecimal() == money(f.cents) &&
         r["PRECO"].toDecimal() == Decimal(f.price, 3) && r["ENC_LITROS"].toDecimal() == litres(f.volumeTotal) &&
         r["ENC_DINHEIRO"].toDecimal() == money(f.moneyTotal);
}

void BicoencRecorder::write(db::Transaction& tr, const Fueling& f) {
  tr.execute("insert into BICOENC" + kColumns, rowOf(f));
  tr.execute("insert into BICOENC_TEMP" + kColumns, rowOf(f));
  db::Params stock{{"VOLUME", litres(f.millilitres)}, {"COD_PRODUTOS", f.productCode}};
  // The same litres come off the fuel's stock and off every tank row with its product code.
  tr.execute("update PRODUTOS set EST_ATUAL = EST_ATUAL - :VOLUME where COD_PRODUTOS = :COD_PRODUTOS", stock);
  tr.execute("update TANQUE set LITROS_ATUAL = LITROS_ATUAL - :VOLUME where COD_PRODUTOS = :COD_PRODUTOS", stock);
}

}  // namespace vexo::monitoria
