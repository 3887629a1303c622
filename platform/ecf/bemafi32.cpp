/*
 * Emulates a fiscal printer library behind C exports. Each export goes through call(), which
 * serializes callers, builds the printer anew, answers for a switched-off printer or an injected
 * refusal, and then runs the export's body. A body that returns a Refusal is a command: report()
 * turns it into a result code and keeps its status bytes in `last`. A body that returns an int is
 * a query, and the status exports read `last` back through withStatus.
 */
#include "platform/ecf/bemafi32.h"

#include <cstdio>
#include <mutex>

#include "platform/os/paths.h"

namespace vexo::ecf::bemafi {
namespace {

// A command the printer refuses still returns kDone; the refusal shows only in the status bytes.
constexpr int kDone = 1, kNoCommunication = 0, kExecutionError = -1, kInvalidParameter = -2, kRateNotProgrammed = -3;
constexpr int kAck = 6, kNak = 21;

struct StatusBytes {
  int ack = 0, st1 = 0, st2 = 0;
};

std::mutex libraryMutex;
StatusBytes last;  // of the last command, for Bematech_FI_RetornoImpressora

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// The bits that describe the printer whatever the command was.
int standingBits(EmulatedPrinter& p) {
  int st1 = 0;
  Paper paper = p.faults().paper();
  if (paper == Paper::Out) st1 |= 0x80;
  if (paper == Paper::Low) st1 |= 0x40;
  if (p.couponOpen()) st1 |= 0x02;
  return st1;
}

// The command's outcome as the library reports it.
int report(EmulatedPrinter& p, Refusal r) {
  // ack starts as kAck and st1 from the standing bits; each refusal that breaks ORs in its own
  // bits, e.g. PaperOut adds 0x01 to st2 and CancelNotAllowed 0x05.
  StatusBytes s{kAck, standingBits(p), 0};
  switch (r) {
    case Refusal::None:
      break;
    case Refusal::PaperOut:
      s.st1 |= 0x80, s.st2 |= 0x01;
      break;
    case Refusal::CouponOpen:
      s.st1 |= 0x02, s.st2 |= 0x01;
      break;
    case Refusal::DayClosed:
    case Refusal::ReductionPending:
      s.st1 |= 0x10, s.st2 |= 0x01;
      break;
    case Refusal::CancelNotAllowed:
      s.st2 |= 0x04 | 0x01;
      break;
    case Refusal::NoCouponOpen:
    case Refusal::NotExecuted:
      s.st2 |= 0x01;
      break;
    case Refusal::TaxNotProgrammed:
      // Returns -3 instead of kDone but still records st2 0x11 for a later status call.
      last = {kAck, s.st1, 0x10 | 0x01};
      return kRateNotProgrammed;
    case Refusal::InvalidValue:
      // These two return before `last` is written, so a status call afterwards still reports the
      // previous command's bytes.
      return kInvalidParameter;
    case Refusal::MemoryFailure:
      return kExecutionError;
  }
  last = s;
  return kDone;
}

// One call into the library: the printer must be on, and a refusal injected
// for this function answers instead of the printer. A body that gives the
// printer's outcome is a command (its status is kept); one that gives a
// result code is a query.
template <class Body>
int call(const char* function, Body&& body) {
  // Held for the whole call, body included, so no two exports run their bodies at once.
  std::lock_guard lock(libraryMutex);
  EmulatedPrinter p = printer();
  if (p.faults().printerOff()) return kNoCommunication;
  if (auto injected = p.faults().takeRefusal(function)) {
    switch (injected->kind) {
      case InjectedRefusal::Kind::ResultCode:
        return injected->resultCode;
      case InjectedRefusal::Kind::Nak:
        // A NAK still returns kDone; the caller learns of it only through ack 21, read back by a
        // status export.
        last = {kNak, 0, 0};
        return kDone;
      case InjectedRefusal::Kind::NotExecuted:
      case InjectedRefusal::Kind::EmptyReply:  // status bytes, not texts: plainly refused
      case InjectedRefusal::Kind::CutReply:
        last = {kAck, standingBits(p), 0x01};
        return kDone;
    }
  }
  // Chosen at compile time from the body's return type: a Refusal goes through report(), anything
  // else is returned as it is.
  if constexpr (std::is_same_v<decltype(body(p)), Refusal>) {
    return report(p, body(p));
  } else {
    return body(p);
  }
}

template <int D>
std::optional<Fixed<D>> number(const char* s, int impliedDecimals, int maxDigits) {
  QString t = text(s).trimmed();
  // A null pointer, an empty text, or one longer than maxDigits plus four gives nullopt; e.g.
  // "12,50" with maxDigits 14 passes both tests and goes to parse.
  if (!s || t.isEmpty() || t.size() > maxDigits + 4) return std::nullopt;
  // Without a comma the digits themselves are limited: number<4>("12345", 0, 4) gives nullopt.
  if (!t.contains(u',') && t.size() > maxDigits) return std::nullopt;
  return Fixed<D>::parse(t, impliedDecimals);
}

// The status places of the status functions, once the call answered.
int withStatus(int result, int* ack, int* st1, int* st2) {
  // Runs after call() has released the mutex; the places are written only on kDone, so a
  // switched-off printer leaves them unchanged.
  std::lock_guard lock(libraryMutex);
  if (result == kDone) {
    if (ack) *ack = last.ack;
    if (st1) *st1 = last.st1;
    if (st2) *st2 = last.st2;
  }
  return result;
}

}  // namespace

QString settingsFile() { return QString::fromStdString((os::programDirectory() / "Bemafi32.ini").string()); }

EmulatedPrinter printer() {
  return EmulatedPrinter(printerDirectory(settingsFile()), "Bematech MP-20 FI II (emulada)");
}

QString record60ReportPath() { return QString::fromStdString((os::programDirectory() / "retorno.txt").string()); }

}  // namespace vexo::ecf::bemafi

using namespace vexo::ecf;
using namespace vexo::ecf::bemafi;

extern "C" {

int Bematech_FI_AbreCupom(const char* cgcCpf) {
  return call("AbreCupom", [&](EmulatedPrinter& p) {
    QString customer = text(cgcCpf);
    return customer.size() > 29 ? Refusal::InvalidValue : p.openCoupon(customer);
  });
}

int Bematech_FI_VendeItem(const char* codigo, const char* descricao, const char* aliquota, const char* tipoQuantidade,
                          const char* quantidade, int casasDecimais, const char* valorUnitario,
                          const char* tipoDesconto, const char* desconto) {
  return call("VendeItem", [&](EmulatedPrinter& p) {
    QString kind = text(tipoQuantidade).trimmed().toUpper(), discountKind = text(tipoDesconto).trimmed();
    bool fractional = kind == "F";
    auto quantity = fractional ? number<4>(quantidade, 4, 7) : number<4>(quantidade, 0, 4);
    auto price = number<3>(valorUnitario, casasDecimais, 9);
    auto discount = number<2>(desconto, 2, 10);
    bool valid = (fractional || kind == "I") && (casasDecimais == 2 || casasDecimais == 3) && quantity && price &&
                 discount && (discountKind == "$" || discountKind == "%") && text(codigo).size() <= 13 &&
                 text(descricao).size() <= 29;
    if (!valid) return Refusal::InvalidValue;
    return p.sellItem(
        {text(codigo), text(descricao), text(aliquota), *quantity, *price, discountKind == "%", *discount});
  });
}

int Bematech_FI_FechaCupom(const char* formaPagamento, const char* acrescimoDesconto, const char* tipoAcrescimoDesconto,
                           const char* valorAcrescimoDesconto, const char* valorPago, const char* mensagem) {
  return call("FechaCupom", [&](EmulatedPrinter& p) {
    QString sign = text(acrescimoDesconto).trimmed().toUpper(), kind = text(tipoAcrescimoDesconto).trimmed();
    auto adjustment = number<2>(valorAcrescimoDesconto, 2, 14);
    auto paid = number<2>(valorPago, 2, 14);
    if ((sign != "A" && sign != "D") || (kind != "$" && kind != "%") || !adjustment || !paid)
      return Refusal::InvalidValue;
    return p.closeCoupon({sign == "A", kind == "%", *adjustment, text(formaPagamento), *paid, text(mensagem)});
  });
}

int Bematech_FI_CancelaCupom() {
  return call("CancelaCupom", [](EmulatedPrinter& p) { return p.cancelCoupon(); });
}

int Bematech_FI_LeituraX() {
  return call("LeituraX", [](EmulatedPrinter& p) { return p.readingX(); });
}

int Bematech_FI_ReducaoZ(const char*, const char*) {
  return call("ReducaoZ", [](EmulatedPrinter& p) { return p.reductionZ(); });
}

int Bematech_FI_RetornoImpressora(int* ack, int* st1, int* st2) {
  // Its body returns the int kDone, so it is a query and reports the last command's stored bytes.
  return withStatus(call("RetornoImpressora", [](EmulatedPrinter&) { return kDone; }), ack, st1, st2);
}

int Bematech_FI_VerificaEstadoImpressora(int* ack, int* st1, int* st2) {
  int result = call("VerificaEstadoImpressora", [](EmulatedPrinter& p) {
    if (!p.memory()) return kExecutionError;
    // Unlike other queries it refreshes `last`, so the bytes returned describe the printer now.
    last = {kAck, standingBits(p), 0};
    return kDone;
  });
  return withStatus(result, ack, st1, st2);
}

int Bematech_FI_NumeroCupom(char* numero) {
  return call("NumeroCupom", [&](EmulatedPrinter& p) {
    auto m = p.memory();
    if (!m) return kExecutionError;
    // Only the low six digits are written, zero padded: coo 1234567 gives "234567", coo 42 gives
    // "000042".
    if (numero) std::snprintf(numero, 7, "%06u", unsigned(m->coo) % 1000000u);  // six digits and the NUL
    return kDone;
  });
}

int Bematech_FI_NumeroSerie(char* numero) {
  return call("NumeroSerie", [&](EmulatedPrinter& p) {
    auto m = p.memory();
    if (!m) return kExecutionError;
    if (numero) std::snprintf(numero, 21, "%s", m->serialNumber.left(20).toLatin1().constData());
    return kDone;
  });
}

int Bematech_FI_VerificaImpressoraLigada() {
  return call("VerificaImpressoraLigada", [](EmulatedPrinter&) { return kDone; });
}

int Bematech_FI_VerificaEstadoGaveta(int* estado) {
  return call("VerificaEstadoGaveta", [&](EmulatedPrinter& p) {
    auto drawer = p.readDrawer();
    if (!drawer) return kExecutionError;
    // 1 for open, 0 for any other state; a failed read writes nothing.
    if (estado) *estado = *drawer == Drawer::Open ? 1 : 0;
    return kDone;
  });
}

int Bematech_FI_AcionaGaveta() {
  return call("AcionaGaveta", [](EmulatedPrinter& p) { return p.pulseDrawer(); });
}

int Bematech_FI_RelatorioTipo60Mestre() {
  // Both report exports write the same retorno.txt; the flag is true only for the analytic one.
  return call("RelatorioTipo60Mestre",
              [](EmulatedPrinter& p) { return p.writeRecord60Report(record60ReportPath(), false); });
}

int Bematech_FI_RelatorioTipo60Analitico() {
  return call("RelatorioTipo60Analitico",
              [](EmulatedPrinter& p) { return p.writeRecord60Report(record60ReportPath(), true); });
}

int Bematech_FI_AberturaDoDia(const char* valor, const char*) {
  return call("AberturaDoDia", [&](EmulatedPrinter& p) {
    auto supply = number<2>(valor, 2, 14);
    // An amount that does not parse is refused before openDay runs.
    return supply ? p.openDay(*supply) : Refusal::InvalidValue;
  });
}

int Bematech_FI_ProgramaHorarioVerao() {
  return call("ProgramaHorarioVerao", [](EmulatedPrinter& p) { return p.toggleDaylightSaving(); });
}

}  // extern "C"
