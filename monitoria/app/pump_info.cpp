/*
 * Turns a pump and its nozzles into the display strings of the information window and its report.
 * Amounts and prices are built as Decimals and formatted with fixed number patterns, and times go
 * through moment. pumpInfoTexts fills the pump's fields, then calls nozzleInfoTexts for each
 * nozzle number from 1 to 4 that the pump has.
 */
#include "monitoria/app/pump_info.h"

#include "monitoria/app/pump_box.h"
#include "monitoria/forecourt/bomba.h"
#include "base/text/format.h"

namespace vexo::monitoria {
namespace {

QString moment(const QDateTime& time) {
  // A null time gives empty text, so no date is formatted for a time never set.
  return time.isNull() ? QString() : text::formatDateTime(time, u"dd/mm/yyyy hh:nn:ss");
}

}  // namespace

QString nozzleName(int nozzle) { return "Bico 0" + QString::number(nozzle); }

NozzleInfoTexts nozzleInfoTexts(const TBico& nozzle) {
  NozzleInfoTexts t;
  t.product = nozzle.productName();
  t.price = "R$ " + text::formatNumber(Decimal(nozzle.unitPrice(), 3), u"###,###,##0.000");
  t.closingLitres = text::formatNumber(Decimal(nozzle.closingVolume(), 3), u"###,###,##0.000");
  t.closingMoney = "R$ " + text::formatNumber(Decimal(nozzle.closingAmount(), 2), u"###,###,##0.00");
  t.saleLitres = text::formatNumber(Decimal(nozzle.saleVolume(), 3), u"###,###,##0.000");
  if (nozzle.saleVolume() > 0) t.saleTime = moment(nozzle.saleTime()) + " ";
  t.saleAmount = "R$ " + text::formatNumber(Decimal(nozzle.saleAmount(), 2), u"###,###,##0.00");
  return t;
}

PumpInfoTexts pumpInfoTexts(const TBomba& pump) {
  PumpInfoTexts t;
  t.caption = PumpBox::captionFor(pump.number());
  t.state = pump.state();
  t.stateText = pump.stateText();
  t.attendant = QString::number(pump.attendantCode()) + " - " + pump.attendantName();
  t.nozzleCount = QString::number(pump.nozzleCount());
  Decimal closing(0, 2);
  // The closing amounts are summed as two-place Decimals over every nozzle the pump lists.
  for (const auto& [number, nozzle] : pump.nozzles()) closing += Decimal(nozzle->closingAmount(), 2);
  t.closingTotal = text::formatNumber(closing, u"###,###,##0.000");
  // -1 means no current nozzle; the last-sale fields then stay empty.
  if (pump.currentNozzle() != -1) {
    t.lastNozzle = nozzleName(pump.currentNozzle());
    t.lastSaleTime = moment(pump.saleTime());
    t.lastAuthorisation = moment(pump.lastAuthorisation());
  }
  t.autoAuthorise = pump.autoAuthorise();
  // A number without a nozzle leaves its slot empty, which hides that nozzle's box in the window.
  for (int n = 1; n <= int(t.nozzles.size()); ++n)
    if (const TBico* nozzle = pump.nozzle(n)) t.nozzles[std::size_t(n - 1)] = nozzleInfoTexts(*nozzle);
  return t;
}

}  // namespace vexo::monitoria
