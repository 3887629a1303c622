#pragma once
// The island's reservations of sales whose coupon may be printing
// (db/island_reservations.sql).
#include <QString>
#include <QStringList>

#include "shared/db/connection.h"

namespace vexo::db {

// The reservations script as built into the program.
const QString& islandReservationsScript();

// Whether the database has the reservation tables.
bool hasIslandReservations(const Attachment& attachment);

// Adds the reservation tables to a station database made before them;
// false, changing nothing, when they are there already. Throws DbError.
bool addIslandReservations(const Attachment& attachment);
// Adds ILHA_RESERVA.CUPOM_CANCELADO to reservation tables made before it;
// false, changing nothing, when it is there. Throws DbError.
bool addCancelledCouponColumn(const Attachment& attachment);

// The island's settlement notices and booked coupons (db/island_coupons.sql).
const QString& islandCouponsScript();
// Adds to reservation tables made before them ILHA_RESERVA.ECF_SERIE, DECISAO,
// RETIDA and the tables of island_coupons.sql and island_printers.sql; the names of what was added (empty
// when everything is there). Throws DbError.
QStringList addPrinterIdentity(const Attachment& attachment);

// The coupon counters the station has seen per printer (db/island_printers.sql).
const QString& islandPrintersScript();

}  // namespace vexo::db
