/*
 * Emulates the Mp20Fi32 library calls over EmulatedPrinter. iniPortaStr, formataTX, fechaPorta and
 * lastResult share one process-wide mutex, and the only state kept here is the open port and the
 * last FormataTX result. Each call that reaches the printer builds a fresh one through printer().
 * formataTX checks the port, the power fault and an injected refusal in that order, then unframes
 * the command, checks its fields and maps the printer's verdict onto the library's result codes.
 */
#include "platform/ecf/mp20fi32.h"

#include <QRegularExpression>
#include <QStringList>
#include <mutex>

namespace vexo::ecf::mp20 {
namespace {

constexpr char kEsc = 0x1B;
// 8 lines of 48 characters, 384 in all, is the longest closing message accepted.
constexpr int kMaxMessage = 8 * 48;

std::mutex libraryMutex;
QString openPort;  // "COMn" while the port is open
int last = kExecuted;

bool isDigits(const QString& s, int minimum, int maximum) {
  static const QRegularExpression digits("^\\d*$");
  return s.size() >= minimum && s.size() <= maximum && digits.match(s).hasMatch();
}

template <int D>
Fixed<D> digitsAt(const QString& s, int impliedDecimals) {
  // Callers first confirm with isDigits that the text is short plain digits, which parse accepts,
  // so the result is dereferenced without a check.
  return *Fixed<D>::parse(s, impliedDecimals);
}

// The fields between ESC "|" and "|" ESC: the command number first. Nothing
// when the text is not framed so.
std::optional<QStringList> fieldsOf(const QByteArray& command) {
  // The smallest frame, ESC "|" "|" ESC, is four bytes; "ESC|22|@|ESC" gives the fields "22" and
  // "@".
  if (command.size() < 4 || command.front() != kEsc || command.back() != kEsc) return std::nullopt;
  QByteArray inner = command.mid(1, command.size() - 2);
  if (inner.contains(kEsc) || !inner.startsWith('|') || !inner.endsWith('|')) return std::nullopt;
  QStringList fields = QString::fromUtf8(inner.mid(1, inner.size() - 2)).split(u'|');
  return fields;
}

// The printer's verdict on one well-formed command; nothing when the
// command is malformed.
std::optional<Refusal> execute(EmulatedPrinter& p, const QStringList& f) {
  const QString& n = f[0];
  const auto count = f.size();
  if (n == "22" && count == 2 && f[1] == "@") return p.pulseDrawer();
  if (n == "06" && count == 1) return p.readingX();
  if (n == "05" && count == 1) return p.reductionZ();
  if (n == "14" && count == 1) return p.cancelCoupon(EmulatedPrinter::EmptyCoupon::Cancellable);
  if (n == "0" && count == 1) return p.openCoupon("");
  if (n == "9" && count == 7) {
    const QString &code = f[1], &description = f[2], &tax = f[3];
    if (code.trimmed().isEmpty() || code.size() > 13 || description.size() != 29 || tax.size() != 2 ||
        !isDigits(f[4], 7, 7) || !isDigits(f[5], 1, 8) || !isDigits(f[6], 4, 4))
      return std::nullopt;
    return p.sellItem(
        {code, description, tax, digitsAt<4>(f[4], 4), digitsAt<3>(f[5], 3), false, digitsAt<2>(f[6], 2)});
  }
  if (n == "32" && count == 3) {
    const QString& kind = f[1];
    bool percent = kind == "D" || kind == "A", amount = kind == "d" || kind == "a";
    // The percent kinds take 1-4 digits ("1000" is 10,00 %), and the amount kinds take 1-14
    // digits; any other kind is malformed. The first flag passed is true for "a" and "A", the
    // surcharges.
    if (!(percent ? isDigits(f[2], 1, 4) : amount && isDigits(f[2], 1, 14))) return std::nullopt;
    return p.adjustCoupon({kind.compare("a", Qt::CaseInsensitive) == 0, percent, digitsAt<2>(f[2], 2)});
  }
  if (n == "33" && count == 3) {
    if (f[1].size() > 22 || !isDigits(f[2], 1, 14)) return std::nullopt;
    return p.pay(f[1], digitsAt<2>(f[2], 2));
  }
  if (n == "34" && count == 2) {
    if (f[1].size() > kMaxMessage) return std::nullopt;
    return p.endCoupon(f[1]);
  }
  return std::nullopt;
}

}  // namespace

EmulatedPrinter printer() { return EmulatedPrinter(printerDirectory({}), "Bematech MP-20 FI (emulada)"); }

int iniPortaStr(const QString& port) {
  std::lock_guard lock(libraryMutex);
  static const QRegularExpression name("^COM[1-9]\\d?$");
  EmulatedPrinter p = printer();
  // Short-circuit order matters: while the printer is off, a refusal set for IniPortaStr is not
  // consumed, but one is consumed even when the port name then fails. The name allows COM1 to
  // COM99.
  if (p.faults().printerOff() || p.faults().takeRefusal("IniPortaStr") || !name.match(port).hasMatch()) return 0;
  openPort = port;
  return 1;
}

int formataTX(const QByteArray& command) {
  std::lock_guard lock(libraryMutex);
  EmulatedPrinter p = printer();
  // This is checked before the injected refusal, so a refusal for FormataTX waits until the port
  // is open and the printer is on.
  if (openPort.isEmpty() || p.faults().printerOff()) return last = kNoAnswer;
  if (auto injected = p.faults().takeRefusal("FormataTX"))
    return last = injected->kind == InjectedRefusal::Kind::ResultCode ? injected->resultCode : kRefused;
  auto fields = fieldsOf(command);
  std::optional<Refusal> verdict = fields ? execute(p, *fields) : std::nullopt;
  if (!verdict) return last = kMalformed;
  return last = *verdict == Refusal::None ? kExecuted : kRefused;
}

int fechaPorta() {
  std::lock_guard lock(libraryMutex);
  bool wasOpen = !openPort.isEmpty();
  // The port is forgotten before any check, so it counts as closed afterwards even when 0 is
  // returned.
  openPort.clear();
  EmulatedPrinter p = printer();
  if (!wasOpen || p.faults().printerOff() || p.faults().takeRefusal("FechaPorta")) return 0;
  return 1;
}

int lastResult() {
  std::lock_guard lock(libraryMutex);
  return last;
}

QString counters() {
  EmulatedPrinter p = printer();
  auto m = p.memory();
  if (!m || p.faults().printerOff()) return {};
  return QString("FAB=%1;COO=%2;CRZ=%3;GT=%4;ABERTO=%5")
      .arg(m->serialNumber)
      .arg(m->coo)
      .arg(m->crz)
      .arg(m->grandTotal.plainText())
      .arg(m->openCoupon ? 1 : 0);
}

}  // namespace vexo::ecf::mp20
