#pragma once
// The emulated fiscal printer that stands in for the makers' printers. Each
// maker's library (FI II, FI, Sweda) turns its calls into these commands and
// the outcomes into its own result codes, status bytes or reply texts.
//
// The printer lives in a directory: its fiscal memory ("memoria-fiscal.json",
// replaced atomically after every command), its printout ("bobina.txt") and
// its control file of faults ("falhas.ini", see faults.h). Where that
// directory is comes from printerDirectory() below.
//
// A command's memory and printout change as one step, as on a printer of
// its own that the program's death does not stop: the memory is replaced
// with the command's lines in it, then the lines are printed. What of them a
// killed program left unprinted is printed, once, when the printer is next
// opened or before its next command.
//
// Fiscal rules kept: one coupon open at a time; a day opens with its first
// document and closes with a reduction Z, after which it sells nothing more;
// a day left open past midnight must be reduced first; the last coupon can be
// cancelled only while no other document followed it; an open coupon needs
// an item before the FI II cancels it; the payment must cover the total.
// Whether the printer is on, and the refusals injected for one library
// function, are for each library to answer (faults()): the core only keeps
// paper and drawer faults.
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "platform/ecf/faults.h"
#include "platform/ecf/fiscal_memory.h"

namespace vexo::ecf {

// The printer's directory: the environment variable VEXO_ECF_DIR, else the
// key [Emulador] Pasta of the library's settings file (such as Bemafi32.ini),
// else the folder "ECF" in the program directory.
QString printerDirectory(const QString& librarySettingsFile);

// What the last printer file that could not be read, written or locked was,
// with its cause ("Não foi possível gravar a memória fiscal ...: Permissão
// negada"), once: empty afterwards, and when none failed since. The drivers
// add it to the box of the failure they report.
QString takeFileFault();

enum class Refusal {
  None,
  PaperOut,          // nothing can be printed
  CouponOpen,        // the command needs no coupon open
  NoCouponOpen,      // the command needs an open coupon
  DayClosed,         // today was already reduced
  ReductionPending,  // an earlier day is still open
  TaxNotProgrammed,
  InvalidValue,
  CancelNotAllowed,
  NotExecuted,    // not possible now (payment short, empty coupon, ...)
  MemoryFailure,  // the fiscal memory cannot be read or written
};

struct SaleItem {
  QString code, description, taxCode;
  Quantity quantity;
  UnitPrice unitPrice;
  bool percentDiscount = false;
  Money discount;  // an amount, or a percentage with two decimals
};

// A discount or surcharge on the subtotal.
struct CouponAdjustment {
  bool surcharge = false;  // else a discount
  bool percent = false;
  Money value;  // an amount, or a percentage with two decimals
};

struct CouponClosing {
  bool surcharge = false;  // else a discount
  bool percent = false;
  Money adjustment;  // an amount, or a percentage with two decimals
  QString payment;
  Money paid;
  QString message;
};

enum class Drawer { Closed, Open };

class EmulatedPrinter {
 public:
  EmulatedPrinter(QString directory, QString model);

  QString memoryPath() const;
  QString printoutPath() const;
  FaultControl& faults() { return faults_; }

  // The memory as it stands (nothing when unreadable).
  std::optional<FiscalMemory> memory() const;
  bool couponOpen() const;

  Refusal openCoupon(const QString& customerId);
  Refusal sellItem(const SaleItem& item);
  // The closing in steps: the subtotal struck with its discount or
  // surcharge, payments until the total is paid (the first payment strikes
  // the subtotal when nothing did), then the end with the message.
  Refusal adjustCoupon(const CouponAdjustment& adjustment);
  Refusal pay(const QString& form, Money amount);
  Refusal endCoupon(const QString& message);
  // The closing in one command: adjustment, payment and message.
  Refusal closeCoupon(const CouponClosing& closing);

  // Whether an open coupon without items can be cancelled.
  enum class EmptyCoupon { Refused, Cancellable };
  // Cancels the open coupon, or else the last coupon.
  Refusal cancelCoupon(EmptyCoupon empty = EmptyCoupon::Refused);
  Refusal readingX();
  Refusal reductionZ();
  Refusal openDay(Money supply);
  Refusal toggleDaylightSaving();
  // Refused when daylight saving is already as asked.
  Refusal setDaylightSaving(bool on);

  Refusal pulseDrawer();
  // Each read is one look at the drawer (an opened drawer is shut after
  // the reads the control file allows, unless it is stuck).
  std::optional<Drawer> readDrawer();

  // The record-60 report of the last reduction Z into `path` (master only,
  // or master and analytic records).
  Refusal writeRecord60Report(const QString& path, bool analytic);

 private:
  using Command = std::function<Refusal(FiscalMemory&, QStringList& printed)>;
  // Runs one command on the memory under the printer's lock; the memory is
  // saved and the printed lines appended only when it was accepted. A
  // printing command is refused (paper out) while the last one's lines
  // cannot be completed.
  Refusal run(const Command& command, bool prints = true);
  void finishPrintout() const;
  QString lockPath() const;
  QStringList heading(const FiscalMemory& m, const QString& title) const;
  Refusal switchDaylightSaving(std::optional<bool> on);

  QString directory_, model_;
  FaultControl faults_;
};

}  // namespace vexo::ecf
