#include "ilha/sale/sale_settlement.h"

#include "ilha/sale/sale_booking.h"
#include "shared/log/audit_log.h"

namespace vexo::ilha {

SaleSettlement::SaleSettlement(db::Attachment attachment, PrinterDispatcher* dispatcher, int codPdv)
    : attachment_(std::move(attachment)), dispatcher_(dispatcher), codPdv_(codPdv) {}

Settled SaleSettlement::settle() {
  Settled settled;
  std::optional<CouponState> printer;
  bool printerRead = false;
  for (const Reservation& r : reservationsOf(attachment_, codPdv_)) {
    const QString which = QString("reserva %1 (COO esperado %2)").arg(r.key).arg(r.expectedCoo.value_or(0));
    db::Transaction taken(attachment_);
    if (!takeReservation(taken, r.key)) continue;  // its sale is under way
    taken.rollback();                              // the booking or the release below takes it again
    if (!r.expectedCoo) {
      releaseReservation(attachment_, r.key);
      ++settled.released;
      continue;
    }
    if (!dispatcher_ || dispatcher_->settings().model != r.printerModel) {
      ++settled.left;
      continue;
    }
    if (*r.expectedCoo == kNoCouponToPrint && !dispatcher_->printsCoupons()) {
      ++(bookPrinted(r, which) ? settled.booked : settled.left);
      continue;
    }
    if (!printerRead) printer = dispatcher_->couponState(), printerRead = true;
    if (!printer) {
      ++settled.left;
      continue;
    }
    if (printer->open && printer->lastCoo == *r.expectedCoo) {
      // Recorded first: a coupon cancelled here is never booked, even should
      // the island stop before the release.
      if (!r.couponCancelled) markCancelled(r.key);
      if (!dispatcher_->cancelOpenCoupon()) {
        ++settled.left;
        continue;
      }
      printer->open = false;
      releaseReservation(attachment_, r.key);
      WriteLog("Fechar_Pedido: cupom aberto cancelado e " + which + " liberada", true);
      ++settled.cancelled;
    } else if (printer->lastCoo >= *r.expectedCoo && !r.couponCancelled) {
      ++(bookPrinted(r, which) ? settled.booked : settled.left);
    } else {
      releaseReservation(attachment_, r.key);
      WriteLog(
          "Fechar_Pedido: " + which + (r.couponCancelled ? " com o cupom cancelado" : " não impressa") + ", liberada",
          true);
      ++settled.released;
    }
  }
  return settled;
}

// A sale past its printing, booked once; false when the booking is refused.
bool SaleSettlement::bookPrinted(const Reservation& r, const QString& which) {
  SaleBooking booking(attachment_, r.sale(codPdv_));
  booking.resume(r.key);
  try {
    booking.book();
  } catch (const SaleRefused& e) {
    WriteLog("Erro :: Fechar_Pedido: " + which + " impressa e não gravada: " + e.text(), true);
    return false;
  }
  WriteLog("Fechar_Pedido: " + which + " impressa e gravada", true);
  return true;
}

std::optional<LastCouponMark> SaleSettlement::markLastCoupon() {
  LastCouponMark mark;
  bool printerRead = false;
  for (const Reservation& r : reservationsOf(attachment_, codPdv_)) {
    if (!r.expectedCoo || r.couponCancelled || !dispatcher_ || dispatcher_->settings().model != r.printerModel)
      continue;
    if (!printerRead) {
      const auto state = dispatcher_->couponState();
      if (!state) return std::nullopt;
      mark.printer = *state;
      printerRead = true;
    }
    if (mark.printer.lastCoo != *r.expectedCoo) continue;
    markCancelled(r.key);
    mark.reservations.push_back(r.key);
    WriteLog(QString("Cancela Último Cupom: reserva %1 (COO %2) marcada com o cupom cancelado")
                 .arg(r.key)
                 .arg(*r.expectedCoo),
             true);
  }
  return mark;
}

bool SaleSettlement::unmarkIfStanding(const LastCouponMark& mark) {
  if (mark.reservations.empty() || mark.printer.open) return true;  // an open coupon is the settlement's to cancel
  const auto now = dispatcher_->couponState();
  if (!now) return false;
  if (now->open || now->lastCoo != mark.printer.lastCoo) return true;
  db::Transaction t(attachment_);
  for (int key : mark.reservations) unmarkCouponCancelled(t, key);
  t.commit();
  WriteLog(QString("Cancela Último Cupom: cupom %1 não cancelado, a sua venda será gravada").arg(mark.printer.lastCoo),
           true);
  return true;
}

void SaleSettlement::markCancelled(int key) {
  db::Transaction t(attachment_);
  markCouponCancelled(t, key);
  t.commit();
}

QString SaleSettlement::summary(const Settled& s) {
  QStringList lines;
  if (s.booked) lines << QString("%1 venda(s) com Cupom Fiscal impresso gravada(s) agora.").arg(s.booked);
  if (s.cancelled) lines << QString("%1 Cupom(ns) Fiscal(is) deixado(s) aberto(s) cancelado(s).").arg(s.cancelled);
  if (s.released) lines << QString("%1 venda(s) sem Cupom Fiscal impresso liberada(s).").arg(s.released);
  return lines.join('\r');
}

}  // namespace vexo::ilha
