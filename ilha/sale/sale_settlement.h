#pragma once
// The settlement of a point of sale's reservations against its printer: a
// sale whose coupon may have printed while its booking was lost (a crash,
// a cut connection, a refused booking) is booked once or released, by what
// the printer itself says of the coupon the reservation expected.
#include <optional>
#include <vector>

#include "ilha/printer/ecf_global.h"
#include "shared/db/connection.h"

namespace vexo::ilha {

struct Reservation;

struct Settled {
  int booked = 0;     // printed, booked without a second coupon
  int cancelled = 0;  // found open on the printer: cancelled there, then released
  int released = 0;   // never printed: released
  int left = 0;       // the printer or the database did not answer: still held
  bool any() const { return booked + cancelled + released > 0; }
};

// The reservations marked before the printer's last coupon is cancelled.
struct LastCouponMark {
  std::vector<int> reservations;  // marked by this cancel
  CouponState printer;            // as it read before the cancel
};

class SaleSettlement {
 public:
  // No dispatcher: a point of sale without a printer (nothing is printed).
  SaleSettlement(db::Attachment attachment, PrinterDispatcher* dispatcher, int codPdv);

  // Every reservation of the point of sale:
  //   its coupon open on the printer          -> marked cancelled, cancelled
  //                                              there, released;
  //   its coupon marked cancelled             -> released;
  //   the printer's last COO reached it, or a
  //   model that prints no coupon past the
  //   step where it would print               -> printed: booked;
  //   the printer's last COO below it, or a
  //   model that prints no coupon before that -> never printed: released.
  // A printer that cannot be read, or a reservation made with another
  // model, is left standing: its fuelings stay held, nothing is guessed.
  Settled settle();

  // Before the printer's last coupon is cancelled: every reservation whose
  // coupon it is (printed and not yet booked, or still open) is marked
  // cancelled, so that it is released, never booked. Nothing, and nothing
  // marked, when reservations wait and the printer cannot say its last coupon.
  std::optional<LastCouponMark> markLastCoupon();
  // After that cancel failed: a coupon that was closed and still is the
  // printer's last stands (a cancelled one leaves its receipt's number), and
  // its reservations lose the mark, to be booked. False when the printer
  // cannot tell: the mark stays.
  bool unmarkIfStanding(const LastCouponMark& mark);

  // A text for the cashier of what a settlement did; empty when nothing.
  static QString summary(const Settled& settled);

 private:
  void markCancelled(int key);
  bool bookPrinted(const Reservation& reservation, const QString& which);

  db::Attachment attachment_;
  PrinterDispatcher* dispatcher_;
  int codPdv_;
};

}  // namespace vexo::ilha
