#include "db/island_reservations.h"

#include "db/station_database.h"
#include "shared/db/transaction.h"

namespace vexo::db {

extern const char* const kIslandReservationsScript;  // generated from db/island_reservations.sql

const QString& islandReservationsScript() {
  static const QString script = QString::fromUtf8(kIslandReservationsScript);
  return script;
}

bool hasIslandReservations(const Attachment& attachment) {
  Transaction t(attachment);
  return t.scalar(
              "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME in ('ILHA_RESERVA', "
              "'ILHA_RESERVA_ITENS')")
             .toInt() == 2;
}

bool addIslandReservations(const Attachment& attachment) {
  if (hasIslandReservations(attachment)) return false;
  runScript(attachment, islandReservationsScript());
  return true;
}

bool addCancelledCouponColumn(const Attachment& attachment) {
  Transaction t(attachment);
  if (t.scalar("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'ILHA_RESERVA' and "
               "RDB$FIELD_NAME = 'CUPOM_CANCELADO'")
          .toInt() == 1) {
    t.commit();
    return false;
  }
  t.executeDdl("alter table ILHA_RESERVA add CUPOM_CANCELADO SMALLINT");
  t.commit();
  return true;
}

}  // namespace vexo::db
