#pragma once
// The settlement of a point of sale's reservations against its printer: a
// sale whose coupon may have printed while its booking was lost (a crash,
// a cut connection, a refused booking) is booked once or released, by what
// the printer that was to print it says of the coupon the reservation
// expected. Another printer, or one that cannot say who it is, settles
// nothing: the sale stays held and the cashier is told what to do.
#include <optional>
#include <vector>

#include "ilha/printer/ecf_global.h"
#include "ilha/sale/sale_booking.h"
#include "shared/db/connection.h"

namespace vexo::ilha {

// The README's heading on how a supervisor settles a held sale.
extern const QString kHeldSaleHeading;

// A reservation the settlement left standing, for the cashier.
struct HeldSale {
  int key = 0;     // COD_ILHA_RESERVA, which a supervisor's decision names
  QString sale;    // describeSale()
  QString reason;  // why it could not be settled
  QString toDo;    // what the cashier or the supervisor does
};

struct Settled {
  int booked = 0;              // printed, booked without a second coupon
  int cancelled = 0;           // found open on the printer: cancelled there, then released
  int released = 0;            // never printed: released
  std::vector<HeldSale> held;  // the printer or the database could not settle them
  // The outcome of the reservation settle() was asked about; none: held
  // (or under way).
  std::optional<NoticeKind> own;
  int undone = 0;  // bookings of cancelled coupons undone (a cancel left halfway)
  bool any() const { return booked + cancelled + released + undone > 0; }
};

// The reservations marked before the printer's last coupon is cancelled.
struct LastCouponMark {
  std::vector<int> reservations;   // marked by this cancel
  std::optional<int> bookedOrder;  // the booked sale whose coupon it is, marked (booked_coupon.h)
  CouponState printer;             // as it read before the cancel
};

class SaleSettlement {
 public:
  // No dispatcher: a point of sale without a printer (nothing is printed).
  SaleSettlement(db::Attachment attachment, PrinterDispatcher* dispatcher, int codPdv);

  // Every reservation of the point of sale:
  //   a supervisor's decision                 -> booked or released as decided;
  //   its printer lost its memory since (a
  //   reading below the COO seen on it)       -> held for the supervisor, for good
  //                                              (printer_memory.h);
  //   made with another model                 -> held;
  //   its coupon open on the printer          -> marked cancelled, cancelled
  //                                              there, released;
  //   its coupon marked cancelled             -> released;
  //   the printer's last COO reached it, or a
  //   model that prints no coupon past the
  //   step where it would print               -> printed: booked;
  //   the printer's last COO below it, or a
  //   model that prints no coupon before that -> never printed: released.
  // Only against the printer the reservation names (its serial number): a
  // printer that does not answer, cannot say its number or is another one
  // leaves the sale held. Each booking and release records its notice
  // (ILHA_AVISO) in its own transaction, except `own`'s: the caller tells
  // that one itself.
  Settled settle(int own = 0);

  // Before the printer's last coupon is cancelled: every reservation whose
  // coupon it is (printed and not yet booked, or still open) is marked
  // cancelled, so that it is released, never booked; a booked sale whose
  // coupon it is, marked to have its booking undone. Nothing, and nothing
  // marked, when reservations or booked coupons wait and the printer cannot
  // say its last coupon.
  std::optional<LastCouponMark> markLastCoupon();
  // The booked coupons whose cancel an island left halfway: no longer the
  // printer's last, their booking is undone; still its last, unmarked.
  // Only against the printer that printed them. How many were undone.
  int settleCancelledCoupons();
  // After that cancel failed: a coupon that was closed and still is the
  // printer's last stands (a cancelled one leaves its receipt's number), and
  // its reservations lose the mark, to be booked. False when the printer
  // cannot tell: the mark stays.
  bool unmarkIfStanding(const LastCouponMark& mark);

  // A text for the cashier of what settlements did (the notices) and of
  // the sales left held; empty when nothing.
  static QString summary(const std::vector<Notice>& notices, const std::vector<HeldSale>& held);

 private:
  void markCancelled(int key);
  bool bookPrinted(const Reservation& reservation, const QString& which, bool notify, HeldSale& refused);
  bool release(const Reservation& reservation, bool notify);  // false: held for the supervisor meanwhile
  std::optional<HeldSale> unmatched(const Reservation& reservation, const std::optional<CouponState>& printer);

  db::Attachment attachment_;
  PrinterDispatcher* dispatcher_;
  int codPdv_;
};

}  // namespace vexo::ilha
