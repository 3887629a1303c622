/*
 * Reads a nozzle's closing totals from the concentrator through ZeltApi, with each call's result
 * passed to ResultCheck, and keeps them as 64-bit values with the unit price. The pump stores the
 * sale values with setSale, and fueling() packs the setup, the sale and the totals into one
 * record. So setSale and LerTotais come before fueling() if the record is to be current.
 */
#include "monitoria/forecourt/bico.h"

#include <stdexcept>
#include <string>

#include "monitoria/forecourt/zelt_api.h"
#include "monitoria/forecourt/zelt_utils.h"

namespace vexo::monitoria {
namespace {

// A totals text as a whole number: leading blanks and a sign allowed, then
// digits to the end. The totals pass 2^31, so they are read as 64-bit.
std::int64_t totalOf(const char* text) {
  std::string s(text);
  std::size_t at = s.find_first_not_of(' ');
  std::size_t used = 0;
  std::int64_t value = 0;
  // A blank or sign-only text has no digit and fails here. Errors that stoll raises itself fail it
  // below.
  bool ok = at != std::string::npos && s.find_first_of("0123456789", at) != std::string::npos;
  if (ok) {
    try {
      value = std::stoll(s.substr(at), &used);
    } catch (const std::exception&) {
      ok = false;
    }
  }
  // Anything after the number fails it. For example, "  0001234" gives at 2 and used 7, and 2+7 =
  // 9 = size, so the value is 1234. "12 " leaves a trailing blank, so it fails.
  if (!ok || at + used != s.size()) throw std::runtime_error("'" + s + "' is not a valid integer value");
  return value;
}

}  // namespace

TBico::TBico(ZeltApi& zelt, ResultCheck& check, NozzleSetup setup, QObject* parent)
    : QObject(parent), zelt_(zelt), check_(check), setup_(std::move(setup)) {}

void TBico::setSale(std::int64_t millilitres, std::int64_t cents, const QDateTime& time) {
  saleVolume_ = millilitres;
  saleAmount_ = cents;
  saleTime_ = time;
}

bool TBico::LerTotais() {
  char volume[21] = {};
  char money[21] = {};
  int price = 0;
  TraceCall("TBico.LerTotais", "ZeltLerTotais");
  if (!check_.check(setup_.pump, kLerTotais,
                    zelt_.lerTotais(setup_.pump, setup_.product, priceLevel(), volume, money, &price)))
    return false;
  // Both texts are parsed before any field changes, so a throw on the second one leaves the last
  // totals whole.
  std::int64_t closingVolume = totalOf(volume);
  std::int64_t closingAmount = totalOf(money);
  closingVolume_ = closingVolume;
  closingAmount_ = closingAmount;
  unitPrice_ = price;
  emit OnLerTotais(this, closingVolume_, closingAmount_, unitPrice_);
  return true;
}

bool TBico::MapearProduto() {
  TraceCall("TBico.MapearProduto", "ZeltMapearProduto");
  return check_.check(setup_.pump, kMapearProduto, zelt_.mapearProduto(setup_.pump, setup_.nozzle, setup_.product));
}

Fueling TBico::fueling(int attendant) const {
  Fueling f;
  f.pump = setup_.pump;
  f.nozzle = setup_.nozzle;
  f.attendant = attendant;
  f.product = setup_.product;
  f.productCode = setup_.productCode;
  f.productName = setup_.productName;
  f.unit = setup_.unit;
  f.tank = setup_.tank;
  f.priceLevel = priceLevel();
  f.volumeTotal = closingVolume_;
  f.moneyTotal = closingAmount_;
  f.millilitres = saleVolume_;
  f.cents = saleAmount_;
  f.price = unitPrice_;
  return f;
}

}  // namespace vexo::monitoria
