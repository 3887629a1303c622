#pragma once
// What every fiscal printer driver offers the dispatcher. A driver answers
// true when the printer executed the command and reports its own failures
// in message boxes and in the audit log (lines that begin with the
// routine's name). Operations a model does not have keep the defaults: they
// send nothing and answer false.
#include <QString>

namespace vexo::ilha {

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
};

}  // namespace vexo::ilha
