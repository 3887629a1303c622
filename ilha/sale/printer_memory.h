#pragma once
// What the station has seen of each printer's coupon counter (ILHA_ECF):
// the highest COO per printer serial number, from each reading. The island also keeps beside
// the program the COO its printer gave each coupon it opened, before the
// sale is booked: a coupon that printed while the database was away, its
// island then stopped, still counts as seen. A printer's counter never goes
// back, so a reading below it is evidence that the printer lost its fiscal
// memory (wiped, or replaced under the same number). From then on its
// counter says nothing of the sales reserved on it before: each is held
// for the supervisor (ILHA_RESERVA.RETIDA), whatever the counter says
// later, and the coupons booked on it before leave the reach of
// "Cancela Último Cupom" (the printer's last coupon is no longer theirs).
#include <QString>
#include <optional>

#include "ilha/printer/printer_driver.h"
#include "shared/db/connection.h"

namespace vexo::ilha {

struct MemoryLoss {
  QString serial;
  int seen = 0;      // the highest COO seen before
  int reported = 0;  // what the printer reports now
};

// Why a sale reserved on the printer before the loss is held.
QString memoryLossText(const MemoryLoss& loss);

// Notes a reading of the printer (its serial number and last COO); a
// reading without a serial number notes nothing, nor one that another
// island notes at this moment (the same printer's number twice). Returns the
// loss when the reading is below what was seen: the sales reserved on that
// printer are held by then. Throws db::DbError.
std::optional<MemoryLoss> notePrinterReading(const db::Attachment& attachment, const CouponState& reading);

// The printer `serial` opened coupon `coo` for a sale: kept beside the
// program at once (a failure to keep it is logged, never stops the sale).
void notePrinterOpened(const QString& serial, int coo);

}  // namespace vexo::ilha
