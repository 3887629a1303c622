#include "ilha/sale/printer_memory.h"

#include <algorithm>

#include "base/clock/clock.h"
#include "platform/os/paths.h"
#include "shared/config/config_file.h"
#include "shared/db/error.h"
#include "shared/db/transaction.h"
#include "shared/log/audit_log.h"

namespace vexo::ilha {
namespace {

// The COO each printer gave this island's last opened coupon, by serial.
Config openedCoupons() { return Config(QString::fromStdString((os::programDirectory() / "IlhaCOO.ini").string())); }
const QString kSection = "COO";

int openedLocally(const QString& serial) {
  try {
    return int(openedCoupons().readInteger(kSection, serial, 0));
  } catch (const std::exception& e) {
    WriteLog(QString("Erro :: IlhaCOO.ini não lido: %1").arg(e.what()), true);
    return 0;
  }
}

void keepLocally(const QString& serial, int coo) {
  try {
    openedCoupons().writeInteger(kSection, serial, coo);
  } catch (const std::exception& e) {
    WriteLog(QString("Erro :: IlhaCOO.ini não gravado (ECF %1, COO %2): %3").arg(serial).arg(coo).arg(e.what()), true);
  }
}

// A reservation whose sale is under way (its island holds it locked) is
// left: that island books it, its coupon printing now. A refused statement
// changes nothing, and the transaction goes on.
void holdForSupervisor(db::Transaction& t, int reservation, const QString& why) {
  try {
    t.execute("update ILHA_RESERVA set RETIDA = :WHY where COD_ILHA_RESERVA = :K and RETIDA is null",
              {{"K", reservation}, {"WHY", why.left(400)}});
  } catch (const db::DbError& e) {
    if (!e.isLockConflict()) throw;
  }
}

}  // namespace

void notePrinterOpened(const QString& serial, int coo) {
  if (!serial.trimmed().isEmpty()) keepLocally(serial.trimmed().left(40), coo);
}
QString memoryLossText(const MemoryLoss& loss) {
  return QString(
             "o ECF %1 informou o COO %2, anterior ao %3 que ele já tinha informado: a sua memória foi apagada ou "
             "trocada, e o seu contador não diz mais se o cupom desta venda foi impresso")
      .arg(loss.serial)
      .arg(loss.reported)
      .arg(loss.seen);
}

std::optional<MemoryLoss> notePrinterReading(const db::Attachment& attachment, const CouponState& reading) {
  const QString serial = reading.serial.trimmed().left(40);
  if (serial.isEmpty()) return std::nullopt;
  db::Transaction t(attachment);
  try {
    const auto row = t.selectOne("select COO_MAIOR from ILHA_ECF where ECF_SERIE = :S with lock", {{"S", serial}});
    const int local = openedLocally(serial);
    const int seen = std::max(row ? (*row)[0].toInt() : 0, local);
    const db::Params p{{"S", serial}, {"COO", reading.lastCoo}, {"AGORA", clock().now()}};
    std::optional<MemoryLoss> loss;
    if (!row)
      t.execute(
          "insert into ILHA_ECF (COD_ILHA_ECF, ECF_SERIE, COO_MAIOR, DATAHORA) values (gen_id(GCOD_ILHA_ECF, 1), :S, "
          ":COO, :AGORA)",
          p);
    if (seen > reading.lastCoo) {
      loss = MemoryLoss{serial, seen, reading.lastCoo};
      t.execute(
          "update ILHA_ECF set COO_PERDIDO = :VISTO, COO_MAIOR = :COO, DATAHORA = :AGORA, DATAHORA_PERDA = :AGORA "
          "where ECF_SERIE = :S",
          {{"S", serial}, {"COO", reading.lastCoo}, {"AGORA", clock().now()}, {"VISTO", seen}});
      // Held in the transaction that lowers the counter seen: should the
      // island stop in between, the next reading would find no loss.
      for (const db::Row& r : t.select("select COD_ILHA_RESERVA from ILHA_RESERVA where ECF_SERIE = :S and RETIDA is "
                                       "null and DECISAO is null",
                                       {{"S", serial}}))
        holdForSupervisor(t, r[0].toInt(), memoryLossText(*loss));
      // Their numbers come again from the new memory: none is the last coupon any more.
      t.execute("delete from ILHA_CUPOM where ECF_SERIE = :S and CANCELAR is null", {{"S", serial}});
    } else if (row && (*row)[0].toInt() < reading.lastCoo) {
      t.execute("update ILHA_ECF set COO_MAIOR = :COO, DATAHORA = :AGORA where ECF_SERIE = :S", p);
    }
    t.commit();
    if (loss && local > reading.lastCoo) keepLocally(serial, reading.lastCoo);
    if (loss)
      WriteLog(QString("Erro :: ECF %1: COO %2 informado, abaixo do %3 já visto; memória perdida, vendas reservadas "
                       "nele guardadas para o supervisor")
                   .arg(loss->serial)
                   .arg(loss->reported)
                   .arg(loss->seen),
               true);
    return loss;
  } catch (const db::DbError& e) {
    t.rollback();
    // Another island noting the same printer at this moment: noted next time.
    if (!e.isLockConflict() && !e.isUniqueViolation()) throw;
    WriteLog(QString("Erro :: ECF %1: leitura do COO %2 não anotada agora (outra ilha a anota)")
                 .arg(serial)
                 .arg(reading.lastCoo),
             true);
    return std::nullopt;
  } catch (...) {
    t.rollback();
    throw;
  }
}

}  // namespace vexo::ilha
