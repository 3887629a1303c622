#pragma once
// The settlement of a point of sale's reservations against its printer: a
// sale whose coupon may have printed while its booking was lost (a crash,
// a cut connection, a refused booking) is booked once or released, by what
// the printer itself says of the coupon the reservation expected.
#include "ilha/printer/ecf_global.h"
#include "shared/db/connection.h"

namespace vexo::ilha {

struct Settled {
  int booked = 0;     // printed, booked without a second coupon
  int cancelled = 0;  // found open on the printer: cancelled there, then released
  int released = 0;   // never printed: released
  int left = 0;       // the printer or the database did not answer: still held
  bool any() const { return booked + cancelled + released > 0; }
};

class SaleSettlement {
 public:
  // No dispatcher: a point of sale without a printer (nothing is printed).
  SaleSettlement(db::Attachment attachment, PrinterDispatcher* dispatcher, int codPdv);

  // Every reservation of the point of sale:
  //   its coupon open on the printer          -> marked cancelled, cancelled
  //                                              there, released;
  //   its coupon marked cancelled             -> released;
  //   the printer's last COO reached it       -> printed: booked;
  //   the printer's last COO below it, or a
  //   model that prints no coupon             -> never printed: released.
  // A printer that cannot be read, or a reservation made with another
  // model, is left standing: its fuelings stay held, nothing is guessed.
  Settled settle();

  // A text for the cashier of what a settlement did; empty when nothing.
  static QString summary(const Settled& settled);

 private:
  void markCancelled(int key);

  db::Attachment attachment_;
  PrinterDispatcher* dispatcher_;
  int codPdv_;
};

}  // namespace vexo::ilha
