#include "monitoria/forecourt/bicoenc_recorder.h"

#include <ibase.h>

#include "shared/db/error.h"
#include "shared/db/value.h"
#include "shared/text/decimal.h"
#include "shared/util/clock.h"

namespace vexo::monitoria {
namespace {

const QString kColumns = QStringLiteral(
    " (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, ENC_LITROS, ENC_DINHEIRO,\n"
    "PRODUTOS_DESC, NIVEL_PRECO, LITROS, DINHEIRO, PRECO, DATAHORA, ID_TANQUE, UNIDADE) values\n"
    "(:ID_BICO, :ID_BOMBA, :COD_FRENTISTA, :ID_PRODUTOS, :ENC_LITROS, :ENC_DINHEIRO,\n"
    ":PRODUTOS_DESC, :NIVEL_PRECO, :LITROS, :DINHEIRO, :PRECO, :DATAHORA, :ID_TANQUE, :UNIDADE)");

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

BicoencRecorder::BicoencRecorder(db::Attachment database) : database_(std::move(database)) {}

db::TransactionOptions BicoencRecorder::writeOptions() {
  db::TransactionOptions o = db::TransactionOptions::readCommitted();
  o.wait = true;
  o.lockTimeoutSeconds = kLockTimeoutSeconds;
  return o;
}

void BicoencRecorder::record(const std::vector<Fueling>& sale) {
  for (int attempt = 1;; ++attempt) {
    try {
      return recordOnce(sale);
    } catch (const db::DbError& error) {
      // The row we waited for was changed and committed meanwhile: the
      // engine refuses the waiting update once, and a new attempt, reading
      // what is committed now, goes through.
      if (!error.hasCode(isc_update_conflict) || attempt == kAttempts) throw;
    }
  }
}

void BicoencRecorder::recordOnce(const std::vector<Fueling>& sale) {
  db::Transaction tr(database_, writeOptions());
  try {
    if (!last_) loadLastTotals(tr);
    std::vector<const Fueling*> fresh;
    for (const Fueling& f : sale)
      if (!recordedBefore(f)) fresh.push_back(&f);
    for (const Fueling* f : fresh) write(tr, *f);
    tr.commit();
    for (const Fueling* f : fresh) (*last_)[{f->pump, f->nozzle}] = {f->volumeTotal, f->moneyTotal};
  } catch (...) {
    tr.rollback();
    throw;
  }
}

bool BicoencRecorder::recordedBefore(const Fueling& f) const {
  auto it = last_->find({f.pump, f.nozzle});
  return it != last_->end() && it->second == Totals{f.volumeTotal, f.moneyTotal};
}

void BicoencRecorder::loadLastTotals(db::Transaction& tr) {
  std::map<NozzleKey, Totals> last;
  // One pass over the table finds every nozzle's newest row.
  for (const db::Row& r : tr.select("select b.ID_BOMBA, b.ID_BICO, b.ENC_LITROS, b.ENC_DINHEIRO from "
                                    "(select max(COD_BICOENC) as COD_BICOENC from BICOENC "
                                    "group by ID_BOMBA, ID_BICO) newest "
                                    "join BICOENC b on b.COD_BICOENC = newest.COD_BICOENC"))
    last[{r["ID_BOMBA"].toInt(), r["ID_BICO"].toInt()}] = {r["ENC_LITROS"].toDecimal().rescaled(3).units(),
                                                           r["ENC_DINHEIRO"].toDecimal().rescaled(2).units()};
  last_ = std::move(last);
}

void BicoencRecorder::write(db::Transaction& tr, const Fueling& f) {
  tr.execute("insert into BICOENC" + kColumns, rowOf(f));
  tr.execute("insert into BICOENC_TEMP" + kColumns, rowOf(f));
  db::Params stock{{"VOLUME", litres(f.millilitres)}, {"COD_PRODUTOS", f.productCode}};
  tr.execute("update PRODUTOS set EST_ATUAL = EST_ATUAL - :VOLUME where COD_PRODUTOS = :COD_PRODUTOS", stock);
  tr.execute("update TANQUE set LITROS_ATUAL = LITROS_ATUAL - :VOLUME where COD_PRODUTOS = :COD_PRODUTOS", stock);
}

}  // namespace vexo::monitoria
