/*
 * Emulates the serial printer library's two C entry points over EmulatedPrinter. AbrePorta records
 * a port number. EnviaComando passes each command to reply and copies the answer out behind a
 * length byte. reply checks the ESC "." framing, answers the status, drawer and state-block
 * queries itself, and hands every other command to execute, which maps fixed-width fields onto
 * EmulatedPrinter calls. The open port and the record of the last command (number, mode, error)
 * are process-wide, guarded by libraryMutex, and reset by AbrePorta; the EmulatedPrinter is built
 * anew for each call.
 */
#include "platform/ecf/sersweda.h"

#include <QRegularExpression>
#include <cstring>
#include <mutex>

#include "base/clock/clock.h"

namespace vexo::ecf::sweda {
namespace {

constexpr char kEsc = 0x1B;
// kLineWidth is the text of one closing line as sent, kPrintedWidth the width it is padded to for
// printing, and kMaxLines the most closing lines accepted.
constexpr int kLineWidth = 40, kPrintedWidth = 48, kMaxLines = 8;
const QStringList kPayments{"Dinheiro", "Cheque", "Cartão", "Outros"};  // forms 01 to 04
// Eight blanks: the mode shown before any mode-changing command has succeeded, and again after a
// coupon ends.
const QString kConcluded(8, u' ');

std::mutex libraryMutex;
// Zero means closed, and reply answers nothing until AbrePorta sets a port.
int openPort = 0;

// What the state block tells of the commands themselves.
struct LastCommand {
  QString number = "00";  // the last one executed
  QString mode = kConcluded;
  bool failed = false;
  QString error;
} last;

// Refusal::None maps to an empty message, which is what a successful command's status reply
// carries.
QString messageOf(Refusal r) {
  switch (r) {
    case Refusal::None:
      return {};
    case Refusal::PaperOut:
      return "FIM DE PAPEL";
    case Refusal::CouponOpen:
      return "CUPOM ABERTO";
    case Refusal::NoCouponOpen:
      return "CUPOM NAO ABERTO";
    case Refusal::DayClosed:
      return "DIA ENCERRADO";
    case Refusal::ReductionPending:
      return "REDUCAO Z PENDENTE";
    case Refusal::TaxNotProgrammed:
      return "ALIQUOTA NAO PROGRAMADA";
    case Refusal::InvalidValue:
      return "VALOR INVALIDO";
    case Refusal::CancelNotAllowed:
      return "CANCELAMENTO NAO PERMITIDO";
    case Refusal::NotExecuted:
      return "COMANDO NAO EXECUTADO";
    case Refusal::MemoryFailure:
      return "ERRO NA MEMORIA FISCAL";
  }
  return {};
}
// Answered for a command that fails the framing check or that execute cannot read, as distinct
// from a refusal by the printer.
const QString kMalformed = "COMANDO INVALIDO";

bool isDigits(const QString& s) {
  static const QRegularExpression digits("^\\d+$");
  return digits.match(s).hasMatch();
}

// A negative amount shows as zero. The value is zero-padded to 12 digits, and right(12) keeps only
// the low 12 digits of a longer one: 579 gives "000000000579".
QString amount(Money m) { return QString::number(std::max<qint64>(m.units, 0)).rightJustified(12, u'0').right(12); }

// A status reply: result, "P", the three digits, the COO, the message.
QString statusReply(EmulatedPrinter& p, bool done, const QString& message) {
  auto m = p.memory();
  bool couponOpen = m && m->openCoupon;
  QChar paper = p.faults().paper() == Paper::Normal ? u'0' : u'5';
  // Without a fiscal memory, the coupon digit is 0 and the COO is 000000. For example, a done
  // command with a coupon open, normal paper, COO 7 and no message gives ".+P100000007}".
  return QString(".") + (done ? "+" : "-") + "P" + (couponOpen ? "1" : "0") + (done ? "0" : "1") + paper +
         QString::number(m ? m->coo : 0).rightJustified(6, u'0') + message + "}";
}

QString stateBlock(EmulatedPrinter& p) {
  auto m = p.memory();
  // Without a memory, the reply is empty rather than a block.
  if (!m) return {};
  QDateTime now = vexo::clock().now();
  QDate today = now.date();
  const std::optional<OpenCoupon>& c = m->openCoupon;
  // reducedToday means the day was closed today and no new movement day is open. reductionDue
  // means a movement day earlier than today is still open.
  bool reducedToday = m->closedDay == today && !m->movementDay.isValid();
  bool reductionDue = m->movementDay.isValid() && m->movementDay < today;
  Money net;
  // Net sales add up every totalizer except cancellations and discounts; the second amount adds
  // the discounts back.
  for (const auto& [key, value] : m->dayTotals)
    if (key != kCancellations && key != kDiscounts) net += value;
  Money discounts = m->dayTotals.count(kDiscounts) ? m->dayTotals.at(kDiscounts) : Money{};
  Money paid = c ? c->paid() : Money{};
  Money due = c ? c->total() - paid : Money{};
  // The status letter puts a failed last command before an open coupon. While a coupon is open,
  // the mode reads " VENDAS " whatever last.mode holds.
  QString block = QString::number(c ? c->items.size() : 0).rightJustified(3, u'0') +
                  (last.failed ? "E"
                   : c         ? "P"
                               : "C") +
                  (c ? " VENDAS " : last.mode) + last.number +
                  (reducedToday   ? "S"
                   : reductionDue ? "F"
                                  : "N") +
                  amount(net) + amount(net + discounts) + (last.failed ? "@" : "!") + now.toString("ddMMyyhhmm") +
                  (m->daylightSaving ? "S" : "N") + last.error.leftJustified(35, u' ', true) + "001" + "NN" +
                  amount(due) + amount(paid) +
                  (p.faults().paper() != Paper::Normal ? "F"
                   : m->lastReadingX == today          ? "S"
                                                       : "N") +
                  (reducedToday   ? "S"
                   : reductionDue ? "F"
                                  : "N") +
                  "N" + "0" + m->serialNumber.left(20).leftJustified(20, u' ');
  // The block is always answered as done, even after a failed command, which the block itself
  // marks with "E" and "@".
  return ".+    " + block + "}";
}

// The closing's lines: each "0" and up to 40 characters; printed each on a
// line of its own.
std::optional<QString> closingMessage(const QString& lines) {
  QString message;
  int count = 0;
  // Each line takes 1 + 40 characters, and the last one may be shorter. A marker other than "0",
  // or a ninth line, rejects the whole message. "0Obrigado" becomes one printed line padded to 48.
  // An empty text gives an empty message, which is accepted.
  for (int at = 0; at < lines.size(); at += 1 + kLineWidth, ++count) {
    if (lines[at] != u'0' || count == kMaxLines) return std::nullopt;
    message += lines.mid(at + 1, kLineWidth).leftJustified(kPrintedWidth);
  }
  return message;
}

struct Outcome {
  Outcome() = default;  // a malformed command
  // An empty refusal marks a command that could not be read. An empty mode leaves last.mode as it
  // was.
  Outcome(Refusal r, QString leaves = {}) : refusal(r), mode(std::move(leaves)) {}
  std::optional<Refusal> refusal;
  QString mode;  // the mode it leaves, when it changes it
};

// Runs one command (its number and the text up to "}").
Outcome execute(EmulatedPrinter& p, const QString& n, const QString& body) {
  // A command is recognised only when its body has the exact shape tested here. Anything else,
  // including a known number with a wrong body, falls through to the end and is answered as
  // malformed.
  if (n == "21" && body.isEmpty()) return {p.pulseDrawer()};
  // EmptyCoupon::Cancellable lets an open coupon with no items be cancelled, which the default
  // refuses.
  if (n == "05" && body.isEmpty()) return {p.cancelCoupon(EmulatedPrinter::EmptyCoupon::Cancellable), "CANCELOU"};
  if (n == "13" && body == "N") return {p.readingX(), "LEIT. X "};
  // The date must be a valid ddMMyyyy date but is not passed on; the reduction covers whatever day
  // the printer has open.
  if (n == "14" && body.size() == 9 && body[0] == u'N' && QDate::fromString(body.mid(1), "ddMMyyyy").isValid())
    return {p.reductionZ(), "REDUCAO "};
  if (n == "36" && (body == "S" || body == "N")) return {p.setDaylightSaving(body == "S")};
  // A body of "0", with or without blanks around it, means no customer; any other body is passed
  // untrimmed.
  if (n == "17" && body.size() <= 20) return {p.openCoupon(body.trimmed() == "0" ? QString() : body)};
  if (n == "01" && body.size() == 68) {
    // Offsets: code 0–12, quantity 13–19, value 20–28, subtotal 29–40, description 41–64, tax
    // 65–67. The subtotal is only checked for digits and is then not used.
    QString code = body.mid(0, 13), quantity = body.mid(13, 7), value = body.mid(20, 9), subtotal = body.mid(29, 12);
    if (code.trimmed().isEmpty() || !isDigits(quantity) || !isDigits(value) || !isDigits(subtotal)) return {};
    return {p.sellItem({code, body.mid(41, 24), body.mid(65, 3), *Quantity::parse(quantity, 4),
                        *UnitPrice::parse(value, 3), false, Money{}})};
  }
  // Only a discount is built here, with both flags false, from the 12 digits after the ten blanks;
  // the trailing "N" is required.
  if (n == "03" && body.size() == 23 && body.startsWith(QString(10, u' ')) && body.endsWith(u'N') &&
      isDigits(body.mid(10, 12)))
    return {p.adjustCoupon({false, false, *Money::parse(body.mid(10, 12), 2)})};
  if (n == "10" && body.size() == 14 && isDigits(body)) {
    int form = body.left(2).toInt();
    // A form outside 01 to 04 is a refusal, not a malformed command, so the reply reads VALOR
    // INVALIDO.
    if (form < 1 || form > int(kPayments.size())) return {Refusal::InvalidValue};
    return {p.pay(kPayments[form - 1], *Money::parse(body.mid(2), 2))};
  }
  if (n == "12" && body.startsWith("NN")) {
    auto message = closingMessage(body.mid(2));
    if (!message) return {};
    // A successful end sets the mode back to blanks.
    return {p.endCoupon(*message), kConcluded};
  }
  return {};
}

}  // namespace

// Built from printerDirectory with an empty setting path, so each call reads the printer's state
// back from that directory.
EmulatedPrinter printer() { return EmulatedPrinter(printerDirectory({}), "Sweda IFS-7000 (emulada)"); }

QByteArray reply(const QByteArray& command) {
  std::lock_guard lock(libraryMutex);
  EmulatedPrinter p = printer();
  // A closed port, or a printer switched off by its faults, gives an empty reply, which
  // EnviaComando sends as length 0.
  if (openPort == 0 || p.faults().printerOff()) return {};
  // Framing needs ESC, "." and at least three more bytes. n is taken in any case and only trusted
  // once framed holds.
  bool framed = command.size() >= 5 && command[0] == kEsc && command[1] == '.';
  QString text = QString::fromLatin1(command.mid(2));
  QString n = text.left(2);
  // Only commands 28 and 14 may end with "}{", and then two characters are dropped from the body
  // instead of one: ESC ".14N15032024}{" gives n "14" and body "N15032024".
  bool doubleBrace = text.endsWith("}{") && (n == "28" || n == "14");
  QString body = text.mid(2, text.size() - 2 - (doubleBrace ? 2 : 1));
  // A "}" inside the body also unframes the command, so it is answered as malformed.
  framed = framed && (doubleBrace || text.endsWith(u'}')) && !body.contains(u'}');

  auto answer = [&](const QString& reply) { return reply.toLatin1(); };
  // An injected EnviaComando refusal is taken once and answered before anything else, leaving last
  // untouched. A cut reply is the first four characters of a done status reply.
  if (auto injected = p.faults().takeRefusal("EnviaComando")) {
    switch (injected->kind) {
      case InjectedRefusal::Kind::EmptyReply:
        return {};
      case InjectedRefusal::Kind::CutReply:
        return answer(statusReply(p, true, {}).left(4));
      case InjectedRefusal::Kind::Nak:
        return answer(statusReply(p, false, kMalformed));
      default:
        return answer(statusReply(p, false, messageOf(Refusal::NotExecuted)));
    }
  }
  // The three queries do not update last, so a later state block still describes the last real
  // command.
  if (framed && n == "28" && body.isEmpty()) return answer(stateBlock(p));
  if (framed && n == "23" && body.isEmpty()) return answer(statusReply(p, p.memory().has_value(), {}));
  if (framed && n == "22" && body.isEmpty()) {
    auto drawer = p.readDrawer();
    if (!drawer) return answer(statusReply(p, false, messageOf(Refusal::MemoryFailure)));
    // The drawer's state travels as the message: "0" open, "1" closed.
    return answer(statusReply(p, true, *drawer == Drawer::Open ? "0" : "1"));
  }

  // An unframed command counts as failed with COMANDO INVALIDO. The number and mode are recorded
  // only on success, so a failure keeps the last executed command's number in the block.
  Outcome outcome = framed ? execute(p, n, body) : Outcome{};
  bool done = outcome.refusal == Refusal::None;
  last.failed = !done;
  last.error = !outcome.refusal ? kMalformed : messageOf(*outcome.refusal);
  if (done) {
    last.number = n;
    if (!outcome.mode.isEmpty()) last.mode = outcome.mode;
  }
  return answer(statusReply(p, done, last.error));
}

}  // namespace vexo::ecf::sweda

using namespace vexo::ecf;

extern "C" {

int AbrePorta(int porta, int) {
  std::lock_guard lock(sweda::libraryMutex);
  // Only ports 1 to 99 open, and an injected AbrePorta refusal fails the call once. The waiting
  // argument is ignored.
  if (porta < 1 || porta > 99 || sweda::printer().faults().takeRefusal("AbrePorta")) return 0;
  sweda::openPort = porta;
  sweda::last = {};  // a new connection: nothing sent on it yet
  return 1;
}

int EnviaComando(const char* comando, char* retorno) {
  // The reply is cut to 255 bytes so its length fits the leading byte, which is why retorno needs
  // 256. A null retorno still gets its length returned.
  QByteArray text = sweda::reply(QByteArray(comando ? comando : "")).left(255);
  if (retorno) {
    retorno[0] = char(text.size());
    std::memcpy(retorno + 1, text.constData(), text.size());
  }
  return int(text.size());
}

}  // extern "C"
