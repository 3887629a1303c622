#pragma once
// The closing of an order, without the sale window: the session check, the
// question, the drawer, the coupon of the configured model, then the
// booking. The window hands it the order as the cashier built it and
// shows the outcome; tests drive it the same way. The cashier's cancel of
// the printer's last coupon goes through it too, as that coupon may be a
// sale's that waits to be booked.
//
// Its database work goes through the data module's link: a connection lost
// is replaced on the next attempt (at once when the server answers), and a
// booking cut off after its coupon printed runs again on the new one. No
// box is shown while a run is under way (its watch would take a cashier
// reading a box for a silent link).
#include <functional>
#include <memory>

#include "ilha/sale/coupon_sequences.h"
#include "ilha/sale/sale_order.h"
#include "ilha/sale/sale_settlement.h"
#include "shared/data/data_module.h"

namespace vexo::ilha {

// Tells the cashier of a failed database work in a sentence and leaves the
// engine's text in the audit log under `what`; a database out of reach
// (db::LinkDown) is told in a box once per outage. False when no box was
// shown (the outage was told already).
bool tellDatabaseFailure(const QString& what, const std::exception& error);

// The status line's text while the database stays out of reach.
extern const QString kDatabaseAway;

// An order as the cashier asked to close it.
class SaleBooking;
struct SaleToBook;

struct SaleToClose {
  SaleOrder order;
  int attendant = 0;           // COD_FRENTISTA
  QString attendantName;       // printed as the seller
  int paymentKind = 0;         // 1 Dinheiro ... 4 Outros
  QString customerLabel;       // the customer's name or "Venda Avulso."
  bool discountShown = false;  // the discount panel was opened (F12)
  Decimal received;            // the amount the cashier was given (the coupon prints the change)
};

// What the closing takes from the point of sale's settings.
struct ClosingSetup {
  data::TDM1* dm = nullptr;
  PrinterDispatcher* dispatcher = nullptr;  // none: no coupon
  int codPdv = 0;                           // [ECF] CodPDV
  QString defaultTaxName = "T01";           // [ECF] DefTNome
  Pause pause;                              // the printers' pauses (a plain sleep by default)
};

class SaleClosing {
 public:
  enum class Outcome {
    Booked,           // printed (or no coupon) and stored: the screen takes the next order
    NotConfirmed,     // the cashier answered No
    Refused,          // nothing printed, nothing stored: closed session, a fueling sold elsewhere, ...
    Offline,          // nothing printed: the database is out of reach (one box per outage)
    NotPrinted,       // the coupon failed (one box said why); nothing stored, the order stays
    PrintedNotBooked  // the coupon printed, or may have: its reservation holds the sale until it is settled
  };

  explicit SaleClosing(ClosingSetup setup);
  ~SaleClosing();
  SaleClosing(const SaleClosing&) = delete;
  SaleClosing& operator=(const SaleClosing&) = delete;

  // `printing` runs once the cashier confirmed, before the drawer and the
  // coupon (the window shows its "Imprimindo Cupom Fiscal" overlay).
  Outcome close(const SaleToClose& sale, const std::function<void()>& printing = {});

  // What the coupon reads of the sale and the customer's CADASTRO row.
  CouponInput couponInput(const SaleToClose& sale);

  // Settles the reservations this point of sale left (printed and not
  // booked, or never printed), with one box that tells what this and
  // earlier settlements did (from the database: a settlement whose island
  // stopped before telling it is told now) and, with `tellHeld`, which
  // sales stay held and what to do. True when none is left.
  bool settlePending(bool tellHeld = true);

  // The printer's last coupon cancelled ("Cancela Último Cupom"). A sale of
  // this point of sale whose coupon it is (printed and not yet booked, or
  // open) is first marked, so that the settlement releases it and never
  // books it. A booked sale whose coupon it is has its booking undone once
  // the printer has cancelled (booked_coupon.h). Refused with a box, nothing
  // sent, when that cannot be made sure (the database or the printer does
  // not answer): the sale stays, to be booked. True when the printer
  // cancelled.
  bool cancelLastCoupon();

 private:
  std::optional<Outcome> onDatabase(const QString& what, const db::DatabaseLink::Work& work);
  std::optional<CouponState> expectedCoupon();
  Outcome afterFailedCoupon(int reservation, const QStringList& printerSaid);
  std::optional<LastCouponMark> markLastCoupon();
  void keepIfStanding(const LastCouponMark& mark);
  void undoCancelledBooking(int order);
  bool printGuarded(const CouponInput& input, SaleBooking& booking, QStringList& printerSaid);
  std::optional<Outcome> markNothingToPrint(std::unique_ptr<SaleBooking>& booking, const SaleToBook& toBook);
  std::optional<Outcome> checkSession();
  bool confirmed();
  void openDrawerFor(const SaleToClose& sale);
  void pause(int milliseconds) const;

  ClosingSetup setup_;
};

}  // namespace vexo::ilha
