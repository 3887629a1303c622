#pragma once
// A booked sale's coupon (ILHA_CUPOM) and the undoing of its booking once
// the printer has cancelled that coupon ("Cancela Último Cupom"): the order
// leaves the books (the cash session, the listings, the web monitor's
// summaries and the tax file all read PEDIDOS), the shop stock and the
// serial units come back, and its fuelings wait again to be sold.
//
// The coupon is marked (CANCELAR) before the printer is asked to cancel it;
// the undo, after the printer confirmed, clears the mark with the order. A
// mark an island left (stopped, or its database lost, in between) is settled
// against the printer: the coupon no longer the printer's last, the booking
// is undone; still its last, the mark goes.
#include <QString>
#include <optional>
#include <vector>

#include "shared/db/transaction.h"

namespace vexo::ilha {

struct BookedCoupon {
  int order = 0;  // COD_PEDIDOS
  int coo = 0;
  QString printerSerial;
  bool cancelMarked = false;
  Decimal total;  // VALOR_TOTALNF
};

// Whether this island's point of sale has booked coupons on record.
bool hasBookedCoupons(const db::Attachment& attachment, int codPdv);
// The booked sale whose coupon is `coo` of printer `serial`.
std::optional<BookedCoupon> bookedCoupon(const db::Attachment& attachment, const QString& serial, int coo);
// This island's coupons marked to be cancelled.
std::vector<BookedCoupon> couponsMarkedToCancel(const db::Attachment& attachment, int codPdv);
void markCouponToCancel(const db::Attachment& attachment, int order, bool marked);
// Undoes the booking of `order` in one transaction; false when it is gone
// already (undone by another settlement). With `codPdv`, a notice of what
// left the cash session is recorded with it (a settlement's undo).
bool undoBooking(const db::Attachment& attachment, int order, std::optional<int> codPdv = {});

}  // namespace vexo::ilha
