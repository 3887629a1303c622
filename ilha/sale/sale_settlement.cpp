/*
 * Settles a point of sale's reservations against its printer: each sale whose coupon may have
 * printed is booked, released, cancelled on the printer or held for the cashier or supervisor.
 * settle() first undoes bookings of coupons whose cancel was left halfway, then takes each
 * reservation in turn. It reads the printer at most once per run, and only when a reservation
 * needs it. markLastCoupon() and unmarkIfStanding() go before and after a cancel of the printer's
 * last coupon: the first marks its sales, the second lifts the marks if the coupon still stands.
 * summary() turns the notices and held sales into one text. The database attachment, the
 * dispatcher (which may be null) and codPdv_ are shared by every method.
 */
#include "ilha/sale/sale_settlement.h"

#include "ilha/sale/booked_coupon.h"
#include "ilha/sale/printer_memory.h"
#include "shared/log/audit_log.h"

namespace vexo::ilha {

// This heading is quoted inside both kByHand and checkTheRoll(), so every held-sale instruction
// points to the same section.
const QString kHeldSaleHeading = "Uma venda guardada";

namespace {

// Built at static initialization from kHeldSaleHeading; it works only because that constant is
// defined earlier in this same file, so it is already initialized.
const QString kByHand =
    "Se esse ECF não puder voltar, o supervisor resolve a venda à mão pelo seu número (veja o README: \"" +
    kHeldSaleHeading + "\").";

// A sale only the supervisor settles: what to look for on the paper roll.
QString checkTheRoll(const Reservation& r) {
  // A reservation without an expected COO shows it as 0 here.
  return QString(
             "O supervisor confere na bobina do ECF %1 se o cupom desta venda (COO %2, de %3) foi impresso e não "
             "cancelado, e resolve a venda pelo seu número (veja o README: \"%4\").")
      .arg(r.printerSerial)
      .arg(r.expectedCoo.value_or(0))
      .arg(r.made.toString("dd/MM/yyyy hh:mm"), kHeldSaleHeading);
}

QString modelName(int model) { return printerModelName(model); }

// Another island's reading of the same printer found its memory lost while
// this settlement went: the sale waits for the supervisor, never released
// or booked by the counter.
QString heldMeanwhile(const Reservation& r) {
  // Used when a release finds the reservation already marked by another island's reading, so the
  // counter can no longer settle it.
  return QString(
             "o ECF %1 perdeu a memória (visto por outra ilha agora): o seu contador não diz mais se o cupom "
             "desta venda foi impresso")
      .arg(r.printerSerial);
}

}  // namespace

SaleSettlement::SaleSettlement(db::Attachment attachment, PrinterDispatcher* dispatcher, int codPdv)
    : attachment_(std::move(attachment)), dispatcher_(dispatcher), codPdv_(codPdv) {}

// Why a printed (or printing) reservation cannot be settled against the
// printer that answers now; nothing when it is the reservation's own.
std::optional<HeldSale> SaleSettlement::unmatched(const Reservation& r, const std::optional<CouponState>& printer) {
  // The checks run in order, and the first failing one gives the reason. Worked example:
  // expectedCoo 120 means the printer said 119 before the sale. A reading of 118 holds the sale as
  // a wiped memory, while 119 or more passes on.
  HeldSale held{r.key, describeSale(r), {}, {}};
  if (!printer) {
    held.reason = "o ECF não responde";
    held.toDo = "Verifique se o ECF está ligado e conectado: a venda será resolvida no próximo fechamento.";
  } else if (r.printerSerial.isEmpty()) {
    held.reason = "a reserva não diz em que ECF o cupom seria impresso";
    held.toDo = kByHand;
  } else if (printer->serial.isEmpty()) {
    held.reason = QString("o ECF conectado não informa o seu número de série (o cupom seria impresso no ECF %1)")
                      .arg(r.printerSerial);
    held.toDo = "Verifique o ECF: a venda será resolvida quando ele informar o seu número. " + kByHand;
  } else if (printer->serial != r.printerSerial) {
    held.reason =
        QString("o cupom seria impresso no ECF %1 e o ECF conectado é o %2").arg(r.printerSerial, printer->serial);
    held.toDo = QString("Reconecte o ECF %1 para que a venda seja resolvida. ").arg(r.printerSerial) + kByHand;
  } else if (r.expectedCoo && printer->lastCoo < *r.expectedCoo - 1) {
    // A printer's counter never goes back: its fiscal memory was wiped or replaced.
    held.reason = QString(
                      "o ECF %1 informa o COO %2, anterior ao %3 que ele informou antes desta venda (a sua "
                      "memória foi apagada ou trocada)")
                      .arg(printer->serial)
                      .arg(printer->lastCoo)
                      .arg(*r.expectedCoo - 1);
    held.toDo = "Verifique o ECF com a assistência técnica. " + kByHand;
  } else {
    // The answering printer is the reservation's own and its counter has not gone back, so the
    // caller may settle the sale.
    return std::nullopt;
  }
  return held;
}

// Returns counts per outcome plus the held sales. A reservation whose key is `own` gets no notice,
// and its outcome is reported in settled.own instead.
Settled SaleSettlement::settle(int own) {
  Settled settled;
  settled.undone = settleCancelledCoupons();
  std::optional<CouponState> printer;
  // The printer is read once, lazily. Any memory loss that reading reveals applies to every later
  // reservation of the same printer in this run.
  std::optional<MemoryLoss> loss;  // seen in this settlement's reading
  bool printerRead = false;
  for (const Reservation& r : reservationsOf(attachment_, codPdv_)) {
    const QString which = QString("reserva %1 (COO esperado %2)").arg(r.key).arg(r.expectedCoo.value_or(0));
    // outcome() counts every settled reservation but records the kind only for `own`.
    const bool notify = r.key != own;
    auto outcome = [&](NoticeKind kind, int& count) {
      ++count;
      if (!notify) settled.own = kind;
    };
    // If the reservation cannot be taken, another sale holds it and it is skipped. Otherwise the
    // lock is dropped at once, since booking or releasing takes it again in its own transaction.
    db::Transaction taken(attachment_);
    if (!takeReservation(taken, r.key)) continue;  // its sale is under way
    taken.rollback();                              // the booking or the release below takes it again
    HeldSale held{r.key, describeSale(r), {}, {}};
    // A supervisor's decision overrides the printer: 2 releases the sale, 1 books it, and no
    // printer reading is needed.
    if (r.decision == 1 || r.decision == 2) {
      WriteLog(QString("Fechar_Pedido: %1 resolvida pelo supervisor").arg(which), true);
      if (r.decision == 2) release(r, notify), outcome(NoticeKind::Released, settled.released);
      else if (bookPrinted(r, which, notify, held)) outcome(NoticeKind::Booked, settled.booked);
      else settled.held.push_back(held);
      continue;
    }
    // Its printer lost its memory since: only the supervisor settles it.
    auto holdForSupervisor = [&](const QString& why) {
      held.reason = why;
      held.toDo = checkTheRoll(r);
      settled.held.push_back(held);
    };
    // A reservation already marked for the supervisor stays held for good, whatever the printer
    // says now.
    if (!r.heldForSupervisor.isEmpty()) {
      holdForSupervisor(r.heldForSupervisor);
      continue;
    }
    // No expected COO means the sale never reached printing, so it is released without asking the
    // printer.
    if (!r.expectedCoo) {
      release(r, notify);
      outcome(NoticeKind::Released, settled.released);
      continue;
    }
    // With no dispatcher the model is -1, which holds any reservation made with a printer model.
    const int model = dispatcher_ ? dispatcher_->settings().model : -1;
    if (model != r.printerModel) {
      held.reason = QString("foi feita com o ECF %1 e o ECF configurado agora é o %2")
                        .arg(modelName(r.printerModel), dispatcher_ ? modelName(model) : QString("nenhum"));
      held.toDo = QString(
                      "Configure de novo o ECF %1 (Programa > Sistema > Configurações) para que a venda seja "
                      "resolvida. ")
                      .arg(modelName(r.printerModel)) +
                  kByHand;
      settled.held.push_back(held);
      continue;
    }
    // A model that prints no coupons books a sale that got past the printing step, with no printer
    // reading.
    if (*r.expectedCoo == kNoCouponToPrint && !dispatcher_->printsCoupons()) {
      if (bookPrinted(r, which, notify, held)) outcome(NoticeKind::Booked, settled.booked);
      else settled.held.push_back(held);
      continue;
    }
    if (!printerRead) {
      printer = dispatcher_->couponState(), printerRead = true;
      if (printer) loss = notePrinterReading(attachment_, *printer);
    }
    // This sale's printer lost its memory in this very reading, before the reservation carried the
    // mark.
    if (loss && r.printerSerial == loss->serial) {  // read before the loss marked it
      holdForSupervisor(memoryLossText(*loss));
      continue;
    }
    if (auto mismatch = unmatched(r, printer)) {
      WriteLog("Fechar_Pedido: " + which + " não resolvida: " + mismatch->reason, true);
      settled.held.push_back(*mismatch);
      continue;
    }
    // The coupon this sale expected is still open. Example: expected 120, printer open at 120, so
    // it is cancelled there.
    if (printer->open && printer->lastCoo == *r.expectedCoo) {
      // Recorded first: a coupon cancelled here is never booked, even should
      // the island stop before the release.
      if (!r.couponCancelled) markCancelled(r.key);
      if (!dispatcher_->cancelOpenCoupon()) {
        held.reason = "o seu cupom ficou aberto no ECF e o ECF não o cancelou";
        held.toDo = "Verifique o ECF: a venda será resolvida no próximo fechamento.";
        settled.held.push_back(held);
        continue;
      }
      // The state is reused for later reservations, so it must no longer show the coupon as open.
      printer->open = false;
      if (!releaseReservation(
              attachment_, r.key,
              notify ? std::optional<Notice>(Notice{NoticeKind::Cancelled, describeSale(r)}) : std::nullopt, codPdv_)) {
        holdForSupervisor(heldMeanwhile(r));
        continue;
      }
      WriteLog("Fechar_Pedido: cupom aberto cancelado e " + which + " liberada", true);
      outcome(NoticeKind::Cancelled, settled.cancelled);
    } else if (printer->lastCoo >= *r.expectedCoo && !r.couponCancelled) {
      if (bookPrinted(r, which, notify, held)) outcome(NoticeKind::Booked, settled.booked);
      else settled.held.push_back(held);
    } else {
      // Below the expected COO, or a coupon marked cancelled: the sale never stood, so it is
      // released.
      if (!release(r, notify)) {
        holdForSupervisor(heldMeanwhile(r));
        continue;
      }
      WriteLog(
          "Fechar_Pedido: " + which + (r.couponCancelled ? " com o cupom cancelado" : " não impressa") + ", liberada",
          true);
      outcome(NoticeKind::Released, settled.released);
    }
  }
  return settled;
}

// Returns releaseReservation's result. False means the reservation was held meanwhile, and
// settle() then holds it for the supervisor.
bool SaleSettlement::release(const Reservation& r, bool notify) {
  return releaseReservation(
      attachment_, r.key, notify ? std::optional<Notice>(Notice{NoticeKind::Released, describeSale(r)}) : std::nullopt,
      codPdv_);
}

// A sale past its printing, booked once; false, with why, when the booking
// is refused.
bool SaleSettlement::bookPrinted(const Reservation& r, const QString& which, bool notify, HeldSale& refused) {
  // Booking resumes under the reservation's key. Only SaleRefused is caught, so any other
  // exception leaves settle().
  SaleBooking booking(attachment_, r.sale(codPdv_));
  booking.resume(r.key);
  if (notify) booking.setNotice({NoticeKind::Booked, describeSale(r)});
  try {
    booking.book();
  } catch (const SaleRefused& e) {
    WriteLog("Erro :: Fechar_Pedido: " + which + " impressa e não gravada: " + e.text(), true);
    // Carriage returns are replaced because summary() uses '\r' to separate its lines.
    refused.reason = "a gravação foi recusada: " + QString(e.text()).replace('\r', ' ');
    refused.toDo = "Resolva o motivo (um caixa aberto, por exemplo): a venda será gravada no próximo fechamento.";
    return false;
  }
  WriteLog("Fechar_Pedido: " + which + " impressa e gravada", true);
  return true;
}

// If the printer has to be read but does not answer, nothing is returned. A booked order already
// marked before that point keeps its mark.
std::optional<LastCouponMark> SaleSettlement::markLastCoupon() {
  LastCouponMark mark;
  bool printerRead = false;
  auto readPrinter = [&] {
    if (printerRead) return true;
    const auto state = dispatcher_->couponState();
    if (!state) return false;
    mark.printer = *state;
    notePrinterReading(attachment_, *state);  // a lost memory's old coupons are not its last
    return printerRead = true;
  };
  if (dispatcher_ && dispatcher_->printsCoupons() && hasBookedCoupons(attachment_, codPdv_)) {
    if (!readPrinter()) return std::nullopt;
    // An open coupon, or a printer with no serial, is never looked up among booked coupons.
    const auto booked = mark.printer.open || mark.printer.serial.isEmpty()
                            ? std::nullopt
                            : bookedCoupon(attachment_, mark.printer.serial, mark.printer.lastCoo);
    if (booked) {
      markCouponToCancel(attachment_, booked->order, true);
      mark.bookedOrder = booked->order;
      WriteLog(QString("Cancela Último Cupom: pedido %1 (COO %2) marcado para ser desfeito")
                   .arg(booked->order)
                   .arg(booked->coo),
               true);
    }
  }
  for (const Reservation& r : reservationsOf(attachment_, codPdv_)) {
    // Skips reservations not expecting a coupon, those already marked, and those made with another
    // model.
    if (!r.expectedCoo || r.couponCancelled || !dispatcher_ || dispatcher_->settings().model != r.printerModel)
      continue;
    if (!readPrinter()) return std::nullopt;
    // Another printer's coupon is not this one's last.
    if (mark.printer.lastCoo != *r.expectedCoo || r.printerSerial != mark.printer.serial) continue;
    markCancelled(r.key);
    mark.reservations.push_back(r.key);
    WriteLog(QString("Cancela Último Cupom: reserva %1 (COO %2) marcada com o cupom cancelado")
                 .arg(r.key)
                 .arg(*r.expectedCoo),
             true);
  }
  return mark;
}

// Returns true whenever there is nothing to undo or the printer has moved past the mark. It
// returns false only when the printer does not answer.
bool SaleSettlement::unmarkIfStanding(const LastCouponMark& mark) {
  if (mark.reservations.empty() && !mark.bookedOrder) return true;
  if (mark.printer.open) return true;  // an open coupon is the settlement's to cancel
  const auto now = dispatcher_->couponState();
  if (!now) return false;
  // An open coupon, or a last COO different from before the cancel, means the coupon did not
  // stand, so the marks stay.
  if (now->open || now->lastCoo != mark.printer.lastCoo) return true;
  db::Transaction t(attachment_);
  // All reservation marks are lifted in one transaction. The booked order is unmarked after the
  // commit.
  for (int key : mark.reservations) unmarkCouponCancelled(t, key);
  t.commit();
  if (mark.bookedOrder) markCouponToCancel(attachment_, *mark.bookedOrder, false);
  WriteLog(QString("Cancela Último Cupom: cupom %1 não cancelado, a sua venda será gravada").arg(mark.printer.lastCoo),
           true);
  return true;
}

// Example with a marked coupon 120: a closed last COO of 120 means the cancel never happened, so
// the mark is lifted. A last COO of 121 means it was cancelled, so the booking is undone. An open
// coupon at 120 changes nothing.
int SaleSettlement::settleCancelledCoupons() {
  const auto marked = couponsMarkedToCancel(attachment_, codPdv_);
  if (marked.empty() || !dispatcher_ || !dispatcher_->printsCoupons()) return 0;
  const auto printer = dispatcher_->couponState();
  if (!printer) return 0;
  int undone = 0;
  for (const BookedCoupon& c : marked) {
    if (c.printerSerial != printer->serial) continue;  // its own printer tells
    if (printer->lastCoo == c.coo && !printer->open) {
      markCouponToCancel(attachment_, c.order, false);
      WriteLog(QString("Cancela Último Cupom: cupom %1 não cancelado, o pedido %2 fica").arg(c.coo).arg(c.order), true);
    } else if (printer->lastCoo > c.coo && undoBooking(attachment_, c.order, codPdv_)) {
      WriteLog(QString("Cancela Último Cupom: cupom %1 cancelado, pedido %2 desfeito").arg(c.coo).arg(c.order), true);
      ++undone;
    }
  }
  return undone;
}

// Commits right away, so the mark survives even if the island stops before the printer cancels.
void SaleSettlement::markCancelled(int key) {
  db::Transaction t(attachment_);
  markCouponCancelled(t, key);
  t.commit();
}

// Booked, cancelled and released notices are only counted, while each undone notice keeps its own
// text. A blank line separates the held sales from the rest. The result is empty when both inputs
// are empty.
QString SaleSettlement::summary(const std::vector<Notice>& notices, const std::vector<HeldSale>& held) {
  int booked = 0, cancelled = 0, released = 0;
  QStringList lines, undone;
  for (const Notice& n : notices) {
    switch (n.kind) {
      case NoticeKind::Booked:
        ++booked;
        break;
      case NoticeKind::Cancelled:
        ++cancelled;
        break;
      case NoticeKind::Released:
        ++released;
        break;
      case NoticeKind::Undone:
        undone << n.text;
        break;
    }
  }
  if (booked) lines << QString("%1 venda(s) com Cupom Fiscal impresso gravada(s) agora.").arg(booked);
  if (cancelled) lines << QString("%1 Cupom(ns) Fiscal(is) deixado(s) aberto(s) cancelado(s).").arg(cancelled);
  if (released) lines << QString("%1 venda(s) sem Cupom Fiscal impresso liberada(s).").arg(released);
  if (!undone.isEmpty())
    lines << QString(
                 "%1 venda(s) de Cupom Fiscal cancelado desfeita(s) agora: saíram do caixa, e os seus abastecimentos "
                 "aguardam venda de novo (%2).")
                 .arg(undone.size())
                 .arg(undone.join("; "));
  if (!held.empty()) {
    if (!lines.isEmpty()) lines << "";
    lines << QString(
                 "%1 venda(s) guardada(s), nem gravada(s) nem liberada(s); os seus abastecimentos e números "
                 "de série não podem ser vendidos:")
                 .arg(held.size());
    for (const HeldSale& h : held)
      lines << QString("Venda guardada nº %1: %2.\rMotivo: %3.\r%4").arg(h.key).arg(h.sale, h.reason, h.toDo);
  }
  return lines.join('\r');
}

}  // namespace vexo::ilha
