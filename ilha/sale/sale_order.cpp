#include "ilha/sale/sale_order.h"

#include <algorithm>

#include "base/text/format.h"
#include "base/clock/clock.h"

namespace vexo::ilha {
namespace {

const Decimal kZero;
const Decimal kOne = Decimal::fromInt(1);

QString quantityText(const Decimal& d) { return text::formatNumber(d, u"0.000"); }
QString priceText(const Decimal& d) { return text::formatNumber(d, u"0.000"); }
QString amountText(const Decimal& d) { return text::formatNumber(d, u"0.00"); }
QString dateText(const QDate& d) { return text::formatDate(d); }
QString orZero(const std::optional<int>& v) { return v ? QString::number(*v) : QStringLiteral("0"); }
QString orZero(const std::optional<QString>& v) { return v ? *v : QStringLiteral("0"); }
QString rateText(const std::optional<Decimal>& rate) { return rate ? amountText(*rate) : QStringLiteral("0"); }
// The tax of one unit at the list price.
QString unitTax(const std::optional<Decimal>& rate, const Decimal& price) {
  return amountText(rate ? rate->dividedBy(Decimal::fromInt(100), 6) * price : kZero);
}

// A row's amount is what every printer prints for it: its quantity times its
// unit price, cut to the cent. A fueling's pump amount, rounded by the pump,
// stays in BICOENC; the coupon, the booking and the cash agree on this one.
void setAmounts(SaleRow& row, const Decimal& quantity, const Decimal& price) {
  row.quantity = quantity.rescaled(std::max(quantity.scale(), 3));
  row.price = price;
  row.amount = SaleOrder::trunc2decimals(2, row.quantity * price).rescaled(2);
  row.sub[sub::Quantidade] = quantityText(row.quantity);
  row.sub[sub::Valor] = priceText(price);
  row.sub[sub::SubTotal] = amountText(row.amount);
}

void clearPromotion(SaleRow& row) { row.sub[sub::QuantPrm] = row.sub[sub::PrcPrm] = row.sub[sub::PrmEnabled] = "0"; }

SaleRow shopRow(const SaleProduct& p, const Decimal& quantity, const SerialUnit* unit) {
  const QDate today = clock().now().date();
  SaleRow row;
  row.kind = unit ? SaleRow::Kind::Serial : SaleRow::Kind::Shop;
  row.caption = unit ? unit->number : p.reference;
  row.productCode = p.code;
  row.listPrice = p.listPrice;
  auto& s = row.sub;
  s[sub::Produto] = p.name;
  s[sub::NumSerie] = QString::number(p.enableNumSerie != 0 ? 1 : 0);
  s[sub::CodProdutos] = QString::number(p.code);
  if (unit) {
    s[sub::PrcCustoNSerie] = unit->cost ? text::formatGeneral(*unit->cost) : QString("0");
    s[sub::GarantiaFabricante] = dateText(unit->warrantyEnd.value_or(today.addDays(-1)));
    s[sub::GarantiaAposVenda] = unit->purchaseDate ? dateText(*unit->purchaseDate) : QString();
    s[sub::DataCompraNSerie] = unit->warrantyDays != 0 ? dateText(today.addDays(unit->warrantyDays)) : QString();
    s[sub::RefNumSerie] = unit->invoice ? QString::number(*unit->invoice) : QString();
  }
  s[sub::CodNFEntrada] = p.reference;
  s[sub::CodGrupop] = orZero(p.group);
  s[sub::CodSubGrupop] = orZero(p.subgroup);
  s[sub::CodEcf] = QString::number(p.taxCode);
  s[sub::ClFis] = orZero(p.clFis);
  s[sub::STrib] = orZero(p.sTrib);
  s[sub::AliquotaIcms] = rateText(p.icmsRate);
  s[sub::AliquotaIpi] = rateText(p.ipiRate);
  s[sub::ValorIcms] = unitTax(p.icmsRate, p.listPrice);
  s[sub::ValorIpi] = unitTax(p.ipiRate, p.listPrice);
  s[sub::AprUnd] = p.unit.value_or(QString());
  clearPromotion(row);
  setAmounts(row, quantity, SaleOrder::linePrice(p, quantity));
  return row;
}

}  // namespace

int printerTaxCode(std::optional<int> productCode, const std::vector<TaxRate>& rates, const QString& defaultName) {
  if (productCode)
    for (const TaxRate& r : rates)
      if (r.code == *productCode) return r.code;
  for (const TaxRate& r : rates)
    if (r.name == defaultName) return r.code;
  return 0;
}

bool SaleProduct::hasPromotion() const {
  return promoQuantity && promoPrice && *promoQuantity > kZero && *promoPrice > kZero;
}

Decimal SaleOrder::trunc2decimals(int decimals, const Decimal& value) {
  return value.scale() > decimals ? value.rescaled(decimals, Rounding::TowardZero) : value;
}

Decimal SaleOrder::linePrice(const SaleProduct& product, const Decimal& quantity) {
  return product.hasPromotion() && quantity >= *product.promoQuantity ? *product.promoPrice : product.listPrice;
}

Decimal SaleOrder::lineAmount(const SaleProduct& product, const Decimal& quantity) {
  return trunc2decimals(2, quantity * linePrice(product, quantity)).rescaled(2);
}

int SaleOrder::LocalizaItem(const QString& reference) const {
  for (int i = 0; i < rowCount(); ++i)
    if (!rows_[i].fueling() && rows_[i].caption == reference) return i;
  return -1;
}

QStringList SaleOrder::fuelingCodes() const {
  QStringList codes;
  for (const SaleRow& row : rows_)
    if (!row.sub[sub::CodBicoEncTemp].isEmpty()) codes << row.sub[sub::CodBicoEncTemp];
  return codes;
}

void SaleOrder::promote(SaleRow& row, const SaleProduct& p) {
  setAmounts(row, row.quantity, *p.promoPrice);
  row.sub[sub::QuantPrm] = text::formatGeneral(*p.promoQuantity);
  row.sub[sub::PrcPrm] = text::formatGeneral(*p.promoPrice);
  row.sub[sub::PrmEnabled] = "1";
}

SaleOrder::Added SaleOrder::addProduct(const SaleProduct& p, const Decimal& quantity) {
  const int index = LocalizaItem(p.reference);
  if (index < 0) {
    SaleRow row = shopRow(p, quantity, nullptr);
    if (p.hasPromotion() && quantity >= *p.promoQuantity) promote(row, p);
    rows_.insert(rows_.begin(), std::move(row));
    return Added::NewRow;
  }
  SaleRow& row = rows_[index];
  if (row.kind == SaleRow::Kind::Serial) return Added::SerialAlreadyListed;
  const Decimal merged = row.quantity + quantity;
  if (p.hasPromotion() && merged >= *p.promoQuantity) {
    row.quantity = merged;
    promote(row, p);
  } else {
    setAmounts(row, merged, row.price);
    clearPromotion(row);
  }
  return Added::Merged;
}

SaleOrder::Added SaleOrder::addSerialUnit(const SaleProduct& p, const SerialUnit& unit) {
  if (LocalizaItem(unit.number) >= 0) return Added::SerialAlreadyListed;
  SaleRow row = shopRow(p, kOne, &unit);
  if (p.hasPromotion() && kOne >= *p.promoQuantity) promote(row, p);
  rows_.insert(rows_.begin(), std::move(row));
  promoteSerialUnits(p);
  return Added::NewRow;
}

// Once the listed units of the product reach the threshold, every unit of
// it sells at the promotion price.
void SaleOrder::promoteSerialUnits(const SaleProduct& p) {
  if (rowCount() <= 1 || !p.hasPromotion()) return;
  auto sameProduct = [&](const SaleRow& r) { return r.kind == SaleRow::Kind::Serial && r.productCode == p.code; };
  const auto units = std::count_if(rows_.begin(), rows_.end(), sameProduct);
  if (Decimal::fromInt(units) < *p.promoQuantity) return;
  for (SaleRow& r : rows_)
    if (sameProduct(r) && r.sub[sub::PrmEnabled] != "1") promote(r, p);
}

void SaleOrder::addFueling(const WaitingFueling& f) {
  const QString today = dateText(clock().now().date());
  SaleRow row;
  row.kind = SaleRow::Kind::Fuel;
  row.caption = QString::number(f.fuel);
  row.productCode = f.fuel;
  row.listPrice = f.price;
  auto& s = row.sub;
  s[sub::Produto] = f.description;
  clearPromotion(row);
  s[sub::CodProdutos] = QString::number(f.fuel);
  s[sub::PrcCustoNSerie] = "0";
  s[sub::GarantiaFabricante] = s[sub::GarantiaAposVenda] = s[sub::DataCompraNSerie] = s[sub::CodNFEntrada] = today;
  s[sub::CodGrupop] = s[sub::CodSubGrupop] = s[sub::CodEcf] = "0";
  s[sub::AliquotaIcms] = s[sub::AliquotaIpi] = s[sub::ValorIcms] = s[sub::ValorIpi] = "0";
  s[sub::CodBicoEncTemp] = QString::number(f.code);
  setAmounts(row, f.litres, f.price);
  rows_.insert(rows_.begin(), std::move(row));
}

void SaleOrder::removeAt(int index) {
  if (index < 0 || index >= rowCount()) return;
  const SaleRow removed = rows_[index];
  rows_.erase(rows_.begin() + index);
  if (removed.kind != SaleRow::Kind::Serial || removed.sub[sub::PrmEnabled] != "1") return;
  auto promotedUnit = [&](const SaleRow& r) {
    return r.kind == SaleRow::Kind::Serial && r.productCode == removed.productCode && r.sub[sub::PrmEnabled] == "1";
  };
  const auto left = std::count_if(rows_.begin(), rows_.end(), promotedUnit);
  const auto threshold = text::parseNumber(removed.sub[sub::QuantPrm]).value_or(Decimal()).integerPart();
  if (left >= threshold) return;
  for (SaleRow& r : rows_) {
    if (!promotedUnit(r)) continue;
    setAmounts(r, r.quantity, r.listPrice);
    clearPromotion(r);
  }
}

void SaleOrder::clear() {
  rows_.clear();
  discount_ = Decimal();
  SaleCustomerCode = -1;
}

void SaleOrder::restore(std::vector<SaleRow> rows, const Decimal& discount, int customerCode) {
  rows_ = std::move(rows);
  discount_ = discount;
  SaleCustomerCode = customerCode;
}

Decimal SaleOrder::total() const {
  Decimal sum = Decimal(0, 2);
  for (const SaleRow& row : rows_) sum += row.amount;
  return sum;
}

DiscountCheck checkDiscount(const Decimal& totalBeforeDiscount, const Decimal& discount) {
  if (discount <= kZero) return DiscountCheck::NotPositive;
  if (totalBeforeDiscount - discount <= kZero) return DiscountCheck::NotBelowTotal;
  return DiscountCheck::Ok;
}

Decimal changeFor(const Decimal& received, const Decimal& total) {
  return !received.isZero() && received >= total ? received - total : Decimal(0, 2);
}

bool cashCovers(const Decimal& received, const Decimal& total) { return !received.isZero() && received >= total; }

}  // namespace vexo::ilha
