/*
 * Implements the emulated printer's commands over a fiscal memory file and a printout file. Each
 * public command hands a lambda to run, which takes an exclusive flock on the lock file, loads the
 * memory, completes whatever the previous command left unprinted, and applies the lambda to a
 * copy. Only when the lambda accepts are the new lines stored in the memory, the memory saved, and
 * the lines then appended to the printout. Helpers in the anonymous namespace do the coupon
 * arithmetic: totalizer lookup, percentages, sharing an adjustment across totalizers, striking,
 * paying and booking a finished coupon. File faults go into one process-wide string guarded by a
 * mutex: run clears it for each command and takeFileFault hands it out once.
 */
#include "platform/ecf/emulated_printer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/ecf/printout.h"
#include "platform/os/group_files.h"
#include "platform/os/ini_profile.h"
#include "platform/os/paths.h"
#include "platform/sintegra/record60_report.h"
#include "base/clock/clock.h"

namespace vexo::ecf {
namespace {

// sellItem accepts an item only while the coupon holds fewer than this many, so the 999th item is
// the last accepted.
constexpr int kMaxItems = 999;
// Compared with QString::size(), so it caps characters in total, not the number of printed lines.
constexpr int kMaxMessage = 8 * printout::kColumns;
// Used when the fault control file gives an empty serial number.
const QString kDefaultSerial = QStringLiteral("EMU00000000000000001");

// Shared by every printer object in the process; the lock keeps noting and taking a fault atomic
// across threads.
std::mutex faultMutex;
QString lastFileFault;

void noteFileFault(const QString& fault) {
  std::lock_guard lock(faultMutex);
  lastFileFault = fault;
}

// Dates, headings and lastReductionAt all come from vexo::clock(), so they follow one time source.
QDateTime now() { return vexo::clock().now(); }

// The memory's lock: an flock on the lock file, which the kernel lets go
// when its process ends, however it ends, so a file that a killed program
// left behind holds nobody up. The file is opened without following a
// link, and is the station group's like the memory.
class MemoryLock {
 public:
  // UntilFree blocks until another holder lets go; NotAtAll adds LOCK_NB and gives up at once.
  enum class Wait { UntilFree, NotAtAll };
  MemoryLock(const QString& path, Wait wait) {
    const QByteArray file = QFile::encodeName(path);
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    // O_CREAT with the group mode lets the first command create the lock file.
    fd_ = ::open(file.constData(), O_RDWR | O_CREAT | kFlags, os::kGroupFileMode);
    // One the group may only read still takes a lock (flock needs no write).
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(file.constData(), O_RDONLY | kFlags);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    os::shareWithGroup(fd_);
    const int operation = LOCK_EX | (wait == Wait::NotAtAll ? LOCK_NB : 0);
    int taken;
    // Retries only when a signal interrupts the wait; any other failure, such as EWOULDBLOCK under
    // NotAtAll, ends the loop.
    while ((taken = ::flock(fd_, operation)) != 0 && errno == EINTR) {
    }
    // On failure the descriptor is closed and set to -1, so held() is false and the destructor
    // closes nothing.
    if (taken != 0) {
      error_ = errno;
      ::close(fd_);
      fd_ = -1;
    }
  }
  // Closing the descriptor releases the flock.
  ~MemoryLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  MemoryLock(const MemoryLock&) = delete;
  MemoryLock& operator=(const MemoryLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Why it is not held (errno).
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};
QDate today() { return now().date(); }

// The totalizer an item's tax code names: "F"/"FF", "I"/"II", "N"/"NN", a
// programmed rate by index ("T01", "01") or by value ("1700").
std::optional<QString> totalizerFor(const FiscalMemory& m, const QString& taxCode) {
  // Trimming and upper-casing let " t01 " or "ff" match.
  QString c = taxCode.trimmed().toUpper();
  if (c == "F" || c == "FF") return kSubstitution;
  if (c == "I" || c == "II") return kExempt;
  if (c == "N" || c == "NN") return kNotLevied;
  // An index code such as "01" matches the first pattern and never reaches the rate branch, even
  // when out of range.
  static const QRegularExpression index(R"(^T?(\d\d)$)"), rate(R"(^\d{4}$)");
  if (auto match = index.match(c); match.hasMatch()) {
    int n = match.captured(1).toInt();
    // Example: "T02" with rates {1700, 700} gives rates[1] = 700, returned as "0700".
    if (n >= 1 && n <= int(m.rates.size())) return QString::number(m.rates[n - 1]).rightJustified(4, u'0');
  } else if (rate.match(c).hasMatch() && std::find(m.rates.begin(), m.rates.end(), c.toInt()) != m.rates.end()) {
    return c;
  }
  return std::nullopt;
}

// A percentage (two decimals) of an amount, cut to the cent.
Money percentOf(Money amount, Money percent) { return Money{amount.units * percent.units / 10000}; }

// The coupon's value per totalizer, with a discount (negative) or surcharge
// shared out in proportion; the largest totalizer takes the odd cents.
Totalizers shareOut(const OpenCoupon& coupon, qint64 adjustment) {
  Totalizers net;
  for (const auto& i : coupon.items) net[i.totalizer] += i.total;
  qint64 subtotal = coupon.subtotal().units, given = 0;
  // With equal totals max_element keeps the first, so ties go to the earliest key.
  auto largest = std::max_element(net.begin(), net.end(), [](auto& a, auto& b) { return a.second < b.second; });
  for (auto& [key, value] : net) {
    if (key == largest->first) continue;
    // Example: net {A: 600, B: 400}, subtotal 1000, discount -100: B gets -40, then A takes -100 -
    // (-40) = -60, so the shares always sum to the adjustment.
    qint64 share = adjustment * value.units / subtotal;
    value.units += share;
    given += share;
  }
  largest->second.units += adjustment - given;
  return net;
}

// Whether today may take documents, opening the day when none is open.
Refusal ensureDayOpen(FiscalMemory& m, QStringList& printed) {
  // A day still open from before today must be reduced before anything else.
  if (m.movementDay.isValid() && m.movementDay < today()) return Refusal::ReductionPending;
  if (!m.movementDay.isValid()) {
    // Without movement, today is closed only if today was already reduced.
    if (m.closedDay == today()) return Refusal::DayClosed;
    m.movementDay = today();
    // The document about to be issued will take coo + 1, since issueDocument increments after
    // this.
    m.dayFirstCoo = m.coo + 1;
    printed << printout::note("ABERTURA DO DIA " + today().toString("dd/MM/yyyy"));
  }
  return Refusal::None;
}

// Strikes the subtotal of a coupon with items, with its discount or surcharge.
Refusal strike(OpenCoupon& c, QStringList& printed, const CouponAdjustment& a) {
  // Only a coupon with items that is not yet struck can be struck.
  if (c.items.empty() || c.totalled) return Refusal::NotExecuted;
  Money subtotal = c.subtotal();
  Money amount = a.percent ? percentOf(subtotal, a.value) : a.value;
  // A discount must leave a positive total (subtotal 1000, discount 1000 is refused); a surcharge
  // has no cap.
  if (!a.surcharge && amount >= subtotal) return Refusal::InvalidValue;
  c.totalled = true;
  c.surcharge = a.surcharge;
  c.adjustment = amount;
  printed << printout::couponTotal(subtotal, amount, a.surcharge, c.total());
  return Refusal::None;
}

Refusal payInto(OpenCoupon& c, QStringList& printed, const QString& form, Money amount) {
  if (c.items.empty()) return Refusal::NotExecuted;
  if (amount.units <= 0) return Refusal::InvalidValue;
  // A payment with no earlier strike strikes the subtotal with no adjustment.
  if (!c.totalled) strike(c, printed, {});
  // Payments stop once the total is covered; the payment that crosses it may exceed it, and the
  // excess is the change.
  if (c.paid() >= c.total()) return Refusal::NotExecuted;  // paid already
  c.payments.push_back({form.trimmed(), amount});
  printed << printout::payment(form, amount);
  return Refusal::None;
}

// Books a paid coupon into the day's totalizers and the grand total.
Refusal endInto(FiscalMemory& m, QStringList& printed, const QString& message) {
  const OpenCoupon& c = *m.openCoupon;
  // Checked first so an over-long message refuses before anything is booked.
  if (message.size() > kMaxMessage) return Refusal::InvalidValue;
  if (!c.totalled || c.paid() < c.total()) return Refusal::NotExecuted;
  Money subtotal = c.subtotal(), total = c.total();
  // The adjustment is signed for shareOut: negative for a discount.
  Totalizers net = shareOut(c, c.surcharge ? c.adjustment.units : -c.adjustment.units);
  for (const auto& [key, value] : net) m.dayTotals[key] += value;
  // A discount is also booked on its own totalizer.
  if (!c.surcharge && c.adjustment.units > 0) m.dayTotals[kDiscounts] += c.adjustment;
  // Gross and grand total take the total with a surcharge, but the undiscounted subtotal with a
  // discount, whose amount sits in kDiscounts.
  Money registered = c.surcharge ? total : subtotal;
  m.dayGross += registered;
  m.grandTotal += registered;
  // The per-totalizer net is kept so cancelCoupon can take out exactly what was booked; it stays
  // cancellable until the next document.
  m.lastCoupon = LastCoupon{c.coo, net, total, true};
  // Change is what was paid beyond the total.
  printed << printout::couponEnd(c.paid() - total, message);
  m.openCoupon.reset();
  return Refusal::None;
}

// A new document: the next COO, and the last coupon can no longer be cancelled.
void issueDocument(FiscalMemory& m) {
  // Every document takes the next COO and ends the chance to cancel the previous coupon.
  ++m.coo;
  if (m.lastCoupon) m.lastCoupon->cancellable = false;
}

// Prints what the last printout still lacks: all of it when the program was
// killed after the memory was replaced, the rest when it was killed while
// printing, nothing when it is all there. A printout shorter than where those
// lines began is not the one they went to, and is left alone.
bool completePrintout(const QString& path, const std::optional<LastPrintout>& last) {
  // No recorded lines means nothing to complete.
  if (!last) return true;
  const QByteArray bytes = last->text.toUtf8();
  // Example: offset 500, file now 530 bytes, text 80 bytes: 30 are there and bytes 30 to 79 are
  // appended; a file of 580 or more is complete.
  const qint64 printed = QFileInfo(path).size() - last->offset;
  if (printed < 0 || printed >= bytes.size()) return true;
  QString error;
  // On failure the cause is noted and false returned, which run turns into paper out for printing
  // commands.
  if (printout::append(path, bytes.mid(printed), &error)) return true;
  noteFileFault(error);
  return false;
}

}  // namespace

QString takeFileFault() {
  std::lock_guard lock(faultMutex);
  // Exchanging with an empty string makes each fault readable only once.
  return std::exchange(lastFileFault, QString());
}

QString printerDirectory(const QString& librarySettingsFile) {
  QString fromEnvironment = qEnvironmentVariable("VEXO_ECF_DIR");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  if (!librarySettingsFile.isEmpty() && QFile::exists(librarySettingsFile)) {
    os::IniProfile settings(librarySettingsFile.toStdString());
    // An empty or blank value falls through to the default folder.
    QString configured = QString::fromStdString(settings.readString("Emulador", "Pasta", "")).trimmed();
    if (!configured.isEmpty()) return configured;
  }
  return QString::fromStdString((os::programDirectory() / "ECF").string());
}

EmulatedPrinter::EmulatedPrinter(QString directory, QString model)
    : directory_(std::move(directory)), model_(std::move(model)), faults_(directory_ + "/falhas.ini") {
  // The folder must exist before the lock file can be created in it.
  os::makeGroupFolder(directory_.toStdString());
  finishPrintout();
}

// Switched on again, the printer first prints what a killed program left
// unprinted. A command under way (the lock taken) does it itself.
void EmulatedPrinter::finishPrintout() const {
  // Not waiting keeps construction from blocking behind another process's command.
  MemoryLock lock(lockPath(), MemoryLock::Wait::NotAtAll);
  if (!lock.held()) return;
  if (auto m = memory()) completePrintout(printoutPath(), m->lastPrintout);
}

QString EmulatedPrinter::lockPath() const { return directory_ + "/.memoria.lock"; }

QString EmulatedPrinter::memoryPath() const { return directory_ + "/memoria-fiscal.json"; }
QString EmulatedPrinter::printoutPath() const { return directory_ + "/bobina.txt"; }

std::optional<FiscalMemory> EmulatedPrinter::memory() const {
  QString serial = faults_.serialNumber();
  QString error;
  // The fault control's serial, or the default one, is passed into loading the memory.
  auto memory = loadFiscalMemory(memoryPath(), serial.isEmpty() ? kDefaultSerial : serial, &error);
  if (!memory) {
    qWarning("%s", qUtf8Printable(error));  // the printer refuses its work: the cause for the operator
    noteFileFault(error);
  }
  return memory;
}

bool EmulatedPrinter::couponOpen() const {
  auto m = memory();
  // An unreadable memory reads as no coupon open.
  return m && m->openCoupon.has_value();
}

QStringList EmulatedPrinter::heading(const FiscalMemory& m, const QString& title) const {
  return printout::heading(model_, m, now(), title);
}

Refusal EmulatedPrinter::run(const Command& command, bool prints) {
  noteFileFault({});  // a fault is this command's own
  // Blocks while another process runs a command, so each read-modify-write of the memory is
  // serialised.
  MemoryLock lock(lockPath(), MemoryLock::Wait::UntilFree);
  if (!lock.held()) {
    noteFileFault("Não foi possível bloquear a memória fiscal em " + lockPath() + ": " +
                  QString::fromLocal8Bit(std::strerror(lock.error())));
    return Refusal::MemoryFailure;
  }
  auto m = memory();
  if (!m) return Refusal::MemoryFailure;
  // Nothing is printed before what is still missing of the last command.
  if (!completePrintout(printoutPath(), m->lastPrintout) && prints) return Refusal::PaperOut;
  if (prints && faults_.paper() == Paper::Out) return Refusal::PaperOut;
  // The lambda works on a copy, so a refusal after partial changes (a strike followed by a refused
  // payment in closeCoupon) leaves the saved memory untouched.
  FiscalMemory changed = *m;
  QStringList printed;
  Refusal r = command(changed, printed);
  if (r != Refusal::None) return r;
  // The memory carries the lines: it and the printout change as one step.
  if (!printed.isEmpty())
    changed.lastPrintout = LastPrintout{QFileInfo(printoutPath()).size(), printout::text(printed)};
  QString error;
  // When saving fails nothing is printed, so memory and printout stay in step.
  if (!saveFiscalMemory(memoryPath(), changed, &error)) {
    noteFileFault(error);
    return Refusal::MemoryFailure;
  }
  // Its result is not checked: lines it cannot append are retried before the next command or at
  // the next construction.
  completePrintout(printoutPath(), changed.lastPrintout);
  return Refusal::None;
}

Refusal EmulatedPrinter::openCoupon(const QString& customerId) {
  return run([&](FiscalMemory& m, QStringList& printed) {
    if (m.openCoupon) return Refusal::CouponOpen;
    // The day check comes before issueDocument, so a refused opening consumes no COO.
    if (Refusal r = ensureDayOpen(m, printed); r != Refusal::None) return r;
    issueDocument(m);
    m.openCoupon.emplace();
    // The coupon carries the COO just issued.
    m.openCoupon->coo = m.coo;
    m.openCoupon->customerId = customerId.trimmed();
    printed << heading(m, "CUPOM FISCAL") << printout::couponOpening(customerId);
    return Refusal::None;
  });
}

Refusal EmulatedPrinter::sellItem(const SaleItem& item) {
  return run([&](FiscalMemory& m, QStringList& printed) {
    if (!m.openCoupon) return Refusal::NoCouponOpen;
    if (m.openCoupon->totalled) return Refusal::NotExecuted;
    auto totalizer = totalizerFor(m, item.taxCode);
    if (!totalizer) return Refusal::TaxNotProgrammed;
    Money gross = lineTotal(item.quantity, item.unitPrice);
    Money discount = item.percentDiscount ? percentOf(gross, item.discount) : item.discount;
    // The discount must be strictly below the gross amount, so every item total is positive; a
    // blank code is refused.
    bool valid = item.quantity.units > 0 && gross.units > 0 && discount < gross && !item.code.trimmed().isEmpty() &&
                 int(m.openCoupon->items.size()) < kMaxItems;
    if (!valid) return Refusal::InvalidValue;
    CouponItem sold{
        item.code.trimmed(), item.description.trimmed(), *totalizer, item.quantity, item.unitPrice, discount,
        gross - discount};
    m.openCoupon->items.push_back(sold);
    printed << printout::item(int(m.openCoupon->items.size()), sold);
    return Refusal::None;
  });
}

Refusal EmulatedPrinter::adjustCoupon(const CouponAdjustment& a) {
  return run([&](FiscalMemory& m, QStringList& printed) {
    return m.openCoupon ? strike(*m.openCoupon, printed, a) : Refusal::NoCouponOpen;
  });
}

Refusal EmulatedPrinter::pay(const QString& form, Money amount) {
  return run([&](FiscalMemory& m, QStringList& printed) {
    return m.openCoupon ? payInto(*m.openCoupon, printed, form, amount) : Refusal::NoCouponOpen;
  });
}

Refusal EmulatedPrinter::endCoupon(const QString& message) {
  return run([&](FiscalMemory& m, QStringList& printed) {
    return m.openCoupon ? endInto(m, printed, message) : Refusal::NoCouponOpen;
  });
}

Refusal EmulatedPrinter::closeCoupon(const CouponClosing& c) {
  return run([&](FiscalMemory& m, QStringList& printed) {
    if (!m.openCoupon) return Refusal::NoCouponOpen;
    OpenCoupon& coupon = *m.openCoupon;
    if (coupon.items.empty()) return Refusal::NotExecuted;
    if (c.message.size() > kMaxMessage) return Refusal::InvalidValue;
    // When adjustCoupon already struck the subtotal, the closing's own adjustment is ignored.
    if (!coupon.totalled)
      if (Refusal r = strike(coupon, printed, {c.surcharge, c.percent, c.adjustment}); r != Refusal::None) return r;
    // Coverage is checked before paying, so a short closing adds no payment: with a total of 1000
    // and nothing paid, 900 is refused.
    if (coupon.paid() + c.paid < coupon.total()) return Refusal::NotExecuted;
    // A zero amount skips the payment, for a coupon already fully paid through pay.
    if (c.paid.units > 0)
      if (Refusal r = payInto(coupon, printed, c.payment, c.paid); r != Refusal::None) return r;
    return endInto(m, printed, c.message);
  });
}

Refusal EmulatedPrinter::cancelCoupon(EmptyCoupon empty) {
  return run([&](FiscalMemory& m, QStringList& printed) {
    if (m.openCoupon) {
      // With EmptyCoupon::Refused, an open coupon without items cannot be cancelled.
      if (m.openCoupon->items.empty() && empty == EmptyCoupon::Refused) return Refusal::CancelNotAllowed;
      Money subtotal = m.openCoupon->subtotal();
      if (subtotal.units > 0) m.dayTotals[kCancellations] += subtotal;
      // The cancelled subtotal still enters the day's gross and the grand total, and clearing
      // lastCoupon stops the earlier coupon from being cancelled; no new COO is issued.
      m.dayGross += subtotal;
      m.grandTotal += subtotal;
      m.openCoupon.reset();
      m.lastCoupon.reset();
      printed << printout::couponCancelled(subtotal);
      return Refusal::None;
    }
    if (!m.lastCoupon || !m.lastCoupon->cancellable) return Refusal::CancelNotAllowed;
    LastCoupon cancelled = *m.lastCoupon;
    // A closed coupon is undone by subtracting its booked net, while a new document (the receipt)
    // takes a COO; the grand total is left as it was.
    for (const auto& [key, value] : cancelled.net) m.dayTotals[key] -= value;
    m.dayTotals[kCancellations] += cancelled.total;
    issueDocument(m);
    m.lastCoupon.reset();
    printed << heading(m, "CANCELAMENTO DE CUPOM FISCAL")
            << printout::cancellationReceipt(cancelled.coo, cancelled.total);
    return Refusal::None;
  });
}

Refusal EmulatedPrinter::readingX() {
  return run([&](FiscalMemory& m, QStringList& printed) {
    if (m.openCoupon) return Refusal::CouponOpen;
    issueDocument(m);
    // Only an X reading records this date.
    m.lastReadingX = today();
    printed << heading(m, "LEITURA X") << printout::totals(m);
    return Refusal::None;
  });
}

Refusal EmulatedPrinter::reductionZ() {
  return run([&](FiscalMemory& m, QStringList& printed) {
    if (m.openCoupon) return Refusal::CouponOpen;
    // A second reduction on a day already closed without movement is refused; a reduction without
    // movement on an unreduced day is allowed.
    if (!m.movementDay.isValid() && m.closedDay == today()) return Refusal::DayClosed;
    issueDocument(m);
    ++m.crz;
    bool moved = m.movementDay.isValid();
    // Without movement the reduction's own COO is both first and last.
    Reduction z{moved ? m.movementDay : today(),
                moved ? m.dayFirstCoo : m.coo,
                m.coo,
                m.crz,
                m.cro,
                m.dayGross,
                m.grandTotal,
                {}};
    // Only totalizers with a positive value enter the reduction.
    for (const auto& [key, value] : m.dayTotals)
      if (value.units > 0) z.totalizers[key] = value;
    m.lastReduction = z;
    // When a pending earlier day is reduced, closedDay is that day, so today can still open
    // afterwards.
    m.closedDay = z.day;
    // Kept so switching daylight saving off can wait one hour after this moment.
    m.lastReductionAt = now();
    m.movementDay = QDate();
    m.dayGross = Money{};
    m.dayTotals.clear();
    printed << heading(m, "REDUÇÃO Z") << printout::reduction(z);
    return Refusal::None;
  });
}

Refusal EmulatedPrinter::openDay(Money supply) {
  return run([&](FiscalMemory& m, QStringList& printed) {
    if (m.openCoupon) return Refusal::CouponOpen;
    // A day already open passes the check, so the command still prints an X reading; the supply is
    // only printed, not booked.
    if (Refusal r = ensureDayOpen(m, printed); r != Refusal::None) return r;
    issueDocument(m);
    printed << heading(m, "LEITURA X - ABERTURA DO DIA") << printout::totals(m);
    if (supply.units > 0) printed << printout::spread("SUPRIMENTO R$", supply.text());
    return Refusal::None;
  });
}

Refusal EmulatedPrinter::toggleDaylightSaving() { return switchDaylightSaving(std::nullopt); }
Refusal EmulatedPrinter::setDaylightSaving(bool on) { return switchDaylightSaving(on); }

Refusal EmulatedPrinter::switchDaylightSaving(std::optional<bool> on) {
  return run([&](FiscalMemory& m, QStringList& printed) {
    if (m.openCoupon) return Refusal::CouponOpen;
    // The toggle passes nullopt, which never equals a bool, so only setDaylightSaving can be
    // refused here for asking the current state.
    if (on == m.daylightSaving) return Refusal::NotExecuted;
    // Only right after a reduction Z, with no movement since; switching it
    // off waits one hour after that reduction.
    bool reducedToday = m.closedDay == today() && !m.movementDay.isValid();
    // A reduction moment more than 3600 seconds back is needed only when daylight saving is on and
    // about to go off.
    if (!reducedToday || (m.daylightSaving && m.lastReductionAt.secsTo(now()) < 3600)) return Refusal::NotExecuted;
    m.daylightSaving = !m.daylightSaving;
    printed << printout::note(m.daylightSaving ? "HORÁRIO DE VERÃO PROGRAMADO" : "HORÁRIO DE VERÃO DESPROGRAMADO");
    return Refusal::None;
  });
}

Refusal EmulatedPrinter::pulseDrawer() {
  // The count is read from the control file outside the lock, then stored in the memory by a
  // command that prints nothing, so it works with paper out.
  int reads = faults_.drawerOpenReads();
  return run(
      [&](FiscalMemory& m, QStringList&) {
        m.drawerOpenReads = reads;
        return Refusal::None;
      },
      false);
}

std::optional<Drawer> EmulatedPrinter::readDrawer() {
  bool open = false;
  Refusal r = run(
      [&](FiscalMemory& m, QStringList&) {
        // Each read uses up one open look: with 2 stored, reads give open, open, then closed.
        open = m.drawerOpenReads > 0;
        if (open) --m.drawerOpenReads;
        return Refusal::None;
      },
      false);
  if (r != Refusal::None) return std::nullopt;
  // A stuck drawer reads open whatever the count.
  return open || faults_.drawerStuck() ? Drawer::Open : Drawer::Closed;
}

Refusal EmulatedPrinter::writeRecord60Report(const QString& path, bool analytic) {
  // Read without the printer's lock, and nothing in the memory changes.
  auto m = memory();
  if (!m) return Refusal::MemoryFailure;
  // With no reduction yet, an empty one for today with the current counters is reported.
  Reduction z = m->lastReduction.value_or(Reduction{today(), m->coo, m->coo, m->crz, m->cro, {}, m->grandTotal, {}});
  QString day = z.day.toString("dd/MM/yyyy");
  sintegra::Registro60MCampos master{day,
                                     m->serialNumber,
                                     QString::number(m->orderNumber),
                                     "2D",
                                     QString::number(z.firstCoo),
                                     QString::number(z.lastCoo),
                                     QString::number(z.crz),
                                     QString::number(z.cro),
                                     z.gross.plainText(),
                                     z.grandTotal.plainText(),
                                     {}};
  std::vector<sintegra::Registro60ACampos> entries;
  if (analytic)
    for (const auto& [key, value] : z.totalizers) entries.push_back({day, m->serialNumber, key, value.plainText(), {}});
  if (!sintegra::writeRecord60Report(path, master, entries, nullptr)) return Refusal::MemoryFailure;
  os::shareWithGroup(path.toStdString());  // in the station directory, beside the others
  return Refusal::None;
}

}  // namespace vexo::ecf
