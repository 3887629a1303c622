#pragma once
// The emulated printer's fiscal memory: counters, grand total, the day's
// totalizers, the open coupon, what the last coupon and reduction left, and
// the lines of the last printing command.
// It lives in one file, read before and replaced after every command, so a
// restarted program (or a second process) finds the printer as it was.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "platform/ecf/fixed_point.h"

namespace vexo::ecf {

// Totalizer keys besides the tax rates ("1700" is 17 %): the SINTEGRA codes.
inline const QString kSubstitution = QStringLiteral("F");
inline const QString kExempt = QStringLiteral("I");
inline const QString kNotLevied = QStringLiteral("N");
inline const QString kCancellations = QStringLiteral("CANC");
inline const QString kDiscounts = QStringLiteral("DESC");

using Totalizers = std::map<QString, Money>;

struct CouponItem {
  QString code, description;
  QString totalizer;  // where the item's value goes
  Quantity quantity;
  UnitPrice unitPrice;
  Money discount;
  Money total;  // after the item's discount
};

struct Payment {
  QString form;
  Money amount;
};

struct OpenCoupon {
  int coo = 0;
  QString customerId;
  std::vector<CouponItem> items;
  // Once the subtotal is struck (by a discount or surcharge, or by the first
  // payment) no item can be added; payments follow until the total is paid.
  bool totalled = false;
  bool surcharge = false;
  Money adjustment;  // the discount or surcharge, as an amount
  std::vector<Payment> payments;

  Money subtotal() const;  // the items
  Money total() const;     // after the discount or surcharge
  Money paid() const;
};

// A closed coupon, while it may still be cancelled.
struct LastCoupon {
  int coo = 0;
  Totalizers net;  // what each totalizer received
  Money total;
  bool cancellable = true;
};

// The lines the last printing command sent to the printout, and the
// printout's length in bytes before them. The memory is replaced with them
// before they are printed, so that a program killed in between leaves them
// here, and the printer prints what of them is missing (EmulatedPrinter).
struct LastPrintout {
  qint64 offset = 0;
  QString text;  // each line ended by a newline
};

// What a reduction Z recorded: the day's master and analytic data.
struct Reduction {
  QDate day;
  int firstCoo = 0, lastCoo = 0, crz = 0, cro = 0;
  Money gross, grandTotal;
  Totalizers totalizers;
};

struct FiscalMemory {
  QString serialNumber;
  int orderNumber = 1;
  int coo = 0;  // documents issued
  int crz = 0;  // reductions Z
  int cro = 1;  // restarts of operation
  Money grandTotal;
  std::vector<int> rates{1700, 1200, 700, 2500, 1800};  // programmed: T01 to T05

  QDate movementDay;  // the day open for sales, null while none is
  QDate closedDay;    // the day the last reduction closed
  QDateTime lastReductionAt;
  int dayFirstCoo = 0;
  Money dayGross;
  Totalizers dayTotals;
  bool daylightSaving = false;
  QDate lastReadingX;  // the day of the last reading X

  std::optional<OpenCoupon> openCoupon;
  std::optional<LastCoupon> lastCoupon;
  std::optional<Reduction> lastReduction;
  std::optional<LastPrintout> lastPrintout;

  int drawerOpenReads = 0;  // state reads left before an opened drawer shows closed
};

// Reads the memory file; a missing file is a new printer with the given
// serial number. Nothing (and the reason) when the file cannot be read: the
// printer then refuses work rather than forget its fiscal data.
std::optional<FiscalMemory> loadFiscalMemory(const QString& path, const QString& newSerial, QString* error);
// Replaces the file atomically (written aside, flushed, renamed).
bool saveFiscalMemory(const QString& path, const FiscalMemory& memory, QString* error);

}  // namespace vexo::ecf
