#pragma once
// What the emulated printer prints, as 48-column text appended to its
// printout file ("bobina.txt"): coupons line by line as they are sent,
// cancellations, readings X, reductions Z and day openings.
#include <QDateTime>
#include <QStringList>

#include "platform/ecf/fiscal_memory.h"

namespace vexo::ecf::printout {

constexpr int kColumns = 48;

// A document's heading: rule, printer, serial, moment and COO.
QStringList heading(const QString& model, const FiscalMemory& m, const QDateTime& at, const QString& title);
QStringList couponOpening(const QString& customerId);
QStringList item(int number, const CouponItem& item);
// The closing of a coupon, printed as its steps arrive: the subtotal struck
// (with its discount or surcharge), each payment, then the change and the
// message under the coupon, in lines of 48.
QStringList couponTotal(Money subtotal, Money adjustment, bool surcharge, Money total);
QStringList payment(const QString& form, Money amount);
QStringList couponEnd(Money change, const QString& message);
QStringList couponCancelled(Money total);
QStringList cancellationReceipt(int cancelledCoo, Money total);
QStringList totals(const FiscalMemory& m);
QStringList reduction(const Reduction& r);
QStringList note(const QString& text);

// A label on the left and a value on the right of one line.
QString spread(const QString& left, const QString& right);

// The lines as the printout holds them, each ended by a newline.
QString text(const QStringList& lines);
// Appends to the printout file; false when not all of it was written.
bool append(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace vexo::ecf::printout
