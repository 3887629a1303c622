#pragma once
// What every fiscal printer driver offers the dispatcher. A driver answers
// true when the printer executed the command and reports its own failures
// in message boxes and in the audit log (lines that begin with the
// routine's name). Operations a model does not have keep the defaults: they
// send nothing and answer false.
#include <QString>
#include <functional>
#include <optional>

namespace vexo::ilha {

// The printer's own account of its coupons: the number (COO) of its last
// document, the open coupon's while one is open, and whether one is open.
// `serial` is the printer's serial number as its fiscal memory records it:
// the printer's identity, empty when the model's library cannot read one.
struct CouponState {
  int lastCoo = 0;
  bool open = false;
  QString serial;
};

// Printed after the promotional line at the end of every coupon.
inline const QString kCreditLine = QStringLiteral("..:: Vexo-Posto - Quorvel Software ::..");

class PrinterDriver {
 public:
  virtual ~PrinterDriver() = default;

  virtual bool initialize() = 0;
  virtual bool openPort() { return false; }
  virtual bool readingX() { return false; }
  virtual bool reductionZ() { return false; }
  virtual bool cancelLastCoupon() { return false; }
  virtual bool status() { return false; }
  virtual bool transactionStatus() { return false; }
  virtual bool daylightSaving() { return false; }
  // Opens the cash drawer; with `waitUntilClosed`, waits for it to be shut.
  virtual bool openDrawer(bool /*waitUntilClosed*/) { return false; }
  // What a sale whose outcome was lost (a crash, a cut connection) is
  // settled against. Nothing when the printer does not answer, or reads
  // nothing back. Silent: the settlement says what it did.
  virtual std::optional<CouponState> couponState() { return std::nullopt; }
  // Cancels the coupon that is open, never a closed one: true when done.
  virtual bool cancelOpenCoupon() { return false; }

  // While a sale's coupon prints: asked before a coupon routine cancels the
  // coupon after a failed step, so that the sale records it first. False
  // leaves the coupon as it is (the sale's settlement sees to it).
  void setCancelGuard(std::function<bool()> guard) { cancelGuard_ = std::move(guard); }

 protected:
  bool cancelAllowed() const { return !cancelGuard_ || cancelGuard_(); }

 private:
  std::function<bool()> cancelGuard_;
};

}  // namespace vexo::ilha
