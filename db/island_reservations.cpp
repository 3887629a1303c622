/*
 * Brings a station database up to the island's later schema. The built-in scripts are decoded from
 * UTF-8 once, into static strings; each add function reads the system tables first and changes
 * nothing when its part is there, so running it again adds nothing, and it returns whether or what
 * it added.
 */
#include "db/island_reservations.h"

#include "db/station_database.h"
#include "shared/db/transaction.h"

namespace vexo::db {

extern const char* const kIslandReservationsScript;  // generated from db/island_reservations.sql
extern const char* const kIslandCouponsScript;       // generated from db/island_coupons.sql
extern const char* const kIslandPrintersScript;      // generated from db/island_printers.sql

const QString& islandReservationsScript() {
  static const QString script = QString::fromUtf8(kIslandReservationsScript);
  return script;
}

const QString& islandCouponsScript() {
  static const QString script = QString::fromUtf8(kIslandCouponsScript);
  return script;
}

const QString& islandPrintersScript() {
  static const QString script = QString::fromUtf8(kIslandPrintersScript);
  return script;
}

bool hasIslandReservations(const Attachment& attachment) {
  Transaction t(attachment);
  // Both tables must be present; with only one the count is 1, the reservations count as missing
  // and the script would run again.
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

namespace {

// Adds a column of ILHA_RESERVA unless it is there; whether it was added.
bool addReservationColumn(const Attachment& attachment, const QString& name, const QString& type) {
  Transaction t(attachment);
  if (t.scalar("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'ILHA_RESERVA' and "
               "RDB$FIELD_NAME = :NAME",
               {{"NAME", name}})
          .toInt() == 1) {
    t.commit();
    return false;
  }
  // Name and type come only from the callers in this file, never from outside.
  t.executeDdl(QString("alter table ILHA_RESERVA add %1 %2").arg(name, type));
  t.commit();
  return true;
}

}  // namespace

bool addCancelledCouponColumn(const Attachment& attachment) {
  return addReservationColumn(attachment, "CUPOM_CANCELADO", "SMALLINT");
}

QStringList addPrinterIdentity(const Attachment& attachment) {
  QStringList added;
  if (addReservationColumn(attachment, "ECF_SERIE", "VARCHAR(40)")) added << "ILHA_RESERVA.ECF_SERIE";
  if (addReservationColumn(attachment, "DECISAO", "SMALLINT")) added << "ILHA_RESERVA.DECISAO";
  // Each step checks its own part, so a partly upgraded database gets only what it lacks, reported
  // by column or table name in the order added.
  auto there = [&](const char* table) { return hasTable(attachment, table); };
  // ILHA_AVISO alone stands for both tables of the coupons script.
  if (!there("ILHA_AVISO")) {
    runScript(attachment, islandCouponsScript());
    added << "ILHA_AVISO"
          << "ILHA_CUPOM";
  }
  if (addReservationColumn(attachment, "RETIDA", "VARCHAR(400)")) added << "ILHA_RESERVA.RETIDA";
  if (!there("ILHA_ECF")) {
    runScript(attachment, islandPrintersScript());
    added << "ILHA_ECF";
  }
  return added;
}

}  // namespace vexo::db
