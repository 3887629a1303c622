/*
 * Keeps the rows of an order and the rules that price them. Shop rows come from a product and a
 * quantity, serial rows from a single serial unit, and fuel rows from a waiting fueling, and each
 * new row is inserted at the top. linePrice switches to the promotion price once the quantity
 * reaches the threshold. Serial units of one product are promoted together when enough are listed
 * and go back to the list price when a removal leaves too few. Amounts are quantity times price
 * cut toward zero to the cent. The file also renders a row's sub-columns as text, chooses printer
 * tax codes and checks discount and cash amounts.
 */
#include "ilha/sale/sale_order.h"

#include <QRegularExpression>
#include <algorithm>

#include "base/text/format.h"
#include "base/clock/clock.h"

namespace vexo::ilha {
namespace {

const Decimal kZero;
const Decimal kOne = Decimal::fromInt(1);

// Quantities and prices are shown with three decimals and amounts with two.
QString quantityText(const Decimal& d) { return text::formatNumber(d, u"0.000"); }
QString priceText(const Decimal& d) { return text::formatNumber(d, u"0.000"); }
QString amountText(const Decimal& d) { return text::formatNumber(d, u"0.00"); }
QString dateText(const std::optional<QDate>& d) { return d ? text::formatDate(*d) : QString(); }
// A missing rate is written as "0".
QString rateText(const std::optional<Decimal>& rate) { return rate ? amountText(*rate) : QStringLiteral("0"); }
// The tax of one unit at the list price.
Decimal unitTax(const std::optional<Decimal>& rate, const Decimal& price) {
  // The rate is a percentage. For example, 18 at 10.00 gives 1.80, and 17.5 at 3.33 gives 0.58275,
  // rounded half away from zero to 0.58. Without a rate the tax is 0.00.
  return rate ? (rate->dividedBy(Decimal::fromInt(100), 6) * price).rescaled(2, Rounding::HalfAwayFromZero)
              : Decimal(0, 2);
}

// A shop row's amount is what every printer prints for it: its quantity
// times its unit price, cut to the cent.
void setAmounts(SaleRow& row, const Decimal& quantity, const Decimal& price) {
  // The quantity keeps at least three decimals, so 2 is stored as 2.000.
  row.quantity = quantity.rescaled(std::max(quantity.scale(), 3));
  row.price = price;
  // For example, 2.345 at 1.99 gives 4.66655, which is cut to 4.66 rather than rounded to 4.67.
  row.amount = SaleOrder::trunc2decimals(2, row.quantity * price).rescaled(2);
}

SaleRow shopRow(const SaleProduct& p, const Decimal& quantity, const SerialUnit* unit) {
  const QDate today = clock().now().date();
  SaleRow row;
  row.kind = unit ? SaleRow::Kind::Serial : SaleRow::Kind::Shop;
  // The caption is what LocalizaItem matches: the serial number for a unit, the reference for a
  // shop product.
  row.caption = unit ? unit->number : p.reference;
  row.name = p.name;
  row.productCode = p.code;
  row.listPrice = p.listPrice;
  row.productReference = p.reference;
  if (unit) {
    row.unitCost = unit->cost.value_or(kZero);
    // A unit with no maker's warranty end gets the day before the sale, so it reads as already
    // expired.
    row.warrantyEnd = unit->warrantyEnd.value_or(today.addDays(-1));
    row.purchaseDate = unit->purchaseDate;
    // A post-sale warranty end is set only when the unit has warranty days.
    if (unit->warrantyDays != 0) row.warrantyAfterSale = today.addDays(unit->warrantyDays);
    row.invoice = unit->invoice;
  }
  row.group = p.group.value_or(0);
  row.subgroup = p.subgroup.value_or(0);
  row.taxCode = p.taxCode;
  row.clFis = p.clFis.value_or("0");
  row.sTrib = p.sTrib.value_or("0");
  row.icmsRate = p.icmsRate;
  row.ipiRate = p.ipiRate;
  // The taxes are per unit at the list price, even when the row sells at the promotion price.
  row.icmsValue = unitTax(p.icmsRate, p.listPrice);
  row.ipiValue = unitTax(p.ipiRate, p.listPrice);
  row.unit = p.unit.value_or(QString());
  // The price already follows the promotion threshold; the row's promotion record is set later by
  // promote.
  setAmounts(row, quantity, SaleOrder::linePrice(p, quantity));
  return row;
}

}  // namespace

QString SubColumnTexts::operator[](int column) const {
  const SaleRow& r = *row_;
  // Fuel rows reuse the date columns for the sale day and report zero taxes; any column not listed
  // gives empty text.
  const bool fuel = r.fueling();
  auto orEmpty = [](const std::optional<int>& v) { return v ? QString::number(*v) : QString(); };
  switch (column) {
    case sub::Quantidade:
      return quantityText(r.quantity);
    case sub::Produto:
      return r.name;
    case sub::Valor:
      return priceText(r.price);
    case sub::SubTotal:
      return amountText(r.amount);
    case sub::QuantPrm:
      return r.promotion ? text::formatGeneral(r.promotion->quantity) : "0";
    case sub::PrcPrm:
      return r.promotion ? text::formatGeneral(r.promotion->price) : "0";
    case sub::PrmEnabled:
      return r.promoted() ? "1" : "0";
    case sub::NumSerie:
      // Empty for fuel rows, "1" for serial units and "0" for shop products.
      return fuel ? QString() : r.kind == SaleRow::Kind::Serial ? "1" : "0";
    case sub::CodProdutos:
      return QString::number(r.productCode);
    case sub::PrcCustoNSerie:
      return r.unitCost ? text::formatGeneral(*r.unitCost) : QString();
    case sub::GarantiaFabricante:
      return dateText(fuel ? r.saleDay : r.warrantyEnd);
    case sub::DataCompra:
      return dateText(fuel ? r.saleDay : r.purchaseDate);
    case sub::GarantiaPosVenda:
      return dateText(fuel ? r.saleDay : r.warrantyAfterSale);
    case sub::RefProduto:
      return fuel ? dateText(r.saleDay) : r.productReference;
    case sub::NotaEntrada:
      return orEmpty(r.invoice);
    case sub::CodGrupop:
      return QString::number(r.group);
    case sub::CodSubGrupop:
      return QString::number(r.subgroup);
    case sub::CodEcf:
      return QString::number(r.taxCode);
    case sub::ClFis:
      return r.clFis;
    case sub::STrib:
      return r.sTrib;
    case sub::AliquotaIcms:
      return fuel ? "0" : rateText(r.icmsRate);
    case sub::AliquotaIpi:
      return fuel ? "0" : rateText(r.ipiRate);
    case sub::ValorIcms:
      return fuel ? "0" : amountText(r.icmsValue);
    case sub::ValorIpi:
      return fuel ? "0" : amountText(r.ipiValue);
    case sub::AprUnd:
      return r.unit;
    case sub::CodBicoEncTemp:
      return fuel ? QString::number(r.fuelingCode) : QString();
    default:
      return {};
  }
}

int printerTaxCode(std::optional<int> productCode, const std::vector<TaxRate>& rates, const QString& defaultName) {
  // The product's own code is used when the table has it; otherwise the entry named defaultName is
  // used; 0 when neither is found.
  if (productCode)
    for (const TaxRate& r : rates)
      if (r.code == *productCode) return r.code;
  for (const TaxRate& r : rates)
    if (r.name == defaultName) return r.code;
  return 0;
}

int fuelTaxCode(const std::optional<QString>& sTrib, std::optional<int> productCode,
                const std::optional<Decimal>& icmsRate, const std::vector<TaxRate>& rates, const QString& defaultName) {
  auto named = [&](std::initializer_list<const char*> names) -> std::optional<int> {
    for (const char* name : names)
      for (const TaxRate& r : rates)
        if (r.name.trimmed().compare(name, Qt::CaseInsensitive) == 0) return r.code;
    return std::nullopt;
  };
  // The first match wins: an entry whose trimmed, upper-cased name equals the tax situation.
  const QString situation = sTrib.value_or(QString()).trimmed().toUpper();
  for (const TaxRate& r : rates)
    if (!situation.isEmpty() && r.name.trimmed().toUpper() == situation) return r.code;
  // A two- or three-digit situation is read by its last two digits, so "060" becomes "60". 10, 30,
  // 60 and 70 map to FF or F, 40 to II or I, and 41 and 50 to NN or N, falling through when the
  // table has none of them.
  static const QRegularExpression digits("^[0-9]{2,3}$");
  if (digits.match(situation).hasMatch()) {
    const QString kind = situation.right(2);
    std::optional<int> code;
    if (kind == "10" || kind == "30" || kind == "60" || kind == "70") code = named({"FF", "F"});
    else if (kind == "40") code = named({"II", "I"});
    else if (kind == "41" || kind == "50") code = named({"NN", "N"});
    if (code) return *code;
  }
  // Next comes the product's own code, then an entry whose rate equals a positive ICMS rate and
  // whose name starts with T or a digit.
  if (productCode)
    for (const TaxRate& r : rates)
      if (r.code == *productCode) return r.code;
  if (icmsRate && *icmsRate > kZero)
    for (const TaxRate& r : rates)
      if (r.rate == *icmsRate && (r.name.startsWith('T', Qt::CaseInsensitive) || r.name.front().isDigit()))
        return r.code;
  // A fuel without a tax situation of its own (none, nor a code or a rate
  // the table has) is sold under substituição tributária, as fuel is at the
  // pump, not under the shop's default rate.
  if (situation.isEmpty())
    if (auto f = named({"FF", "F"})) return *f;
  // The final fallback is the entry named defaultName, or 0.
  return printerTaxCode(std::nullopt, rates, defaultName);
}

bool SaleProduct::hasPromotion() const {
  // A promotion needs both its quantity and its price set and greater than zero.
  return promoQuantity && promoPrice && *promoQuantity > kZero && *promoPrice > kZero;
}

Decimal SaleOrder::trunc2decimals(int decimals, const Decimal& value) {
  // Cuts only when the value carries more decimals than asked. 4.66655 becomes 4.66, but 4.6 keeps
  // its one decimal, which is why callers rescale to two afterwards.
  return value.scale() > decimals ? value.rescaled(decimals, Rounding::TowardZero) : value;
}

Decimal SaleOrder::linePrice(const SaleProduct& product, const Decimal& quantity) {
  // The threshold is inclusive. With promotion 3, quantity 3 already sells at the promotion price.
  return product.hasPromotion() && quantity >= *product.promoQuantity ? *product.promoPrice : product.listPrice;
}

Decimal SaleOrder::lineAmount(const SaleProduct& product, const Decimal& quantity) {
  return trunc2decimals(2, quantity * linePrice(product, quantity)).rescaled(2);
}

// Fuel rows are never matched, and the first row whose caption matches is returned.
int SaleOrder::LocalizaItem(const QString& reference) const {
  for (int i = 0; i < rowCount(); ++i)
    if (!rows_[i].fueling() && rows_[i].caption == reference) return i;
  return -1;
}

std::vector<int> SaleOrder::fuelingCodes() const {
  std::vector<int> codes;
  for (const SaleRow& row : rows_)
    if (row.fueling()) codes.push_back(row.fuelingCode);
  return codes;
}

void SaleOrder::promote(SaleRow& row, const SaleProduct& p) {
  // Keeps the quantity, reprices the amount at the promotion price, and records the threshold and
  // price that removeAt later checks.
  setAmounts(row, row.quantity, *p.promoPrice);
  row.promotion = RowPromotion{*p.promoQuantity, *p.promoPrice};
}

SaleOrder::Added SaleOrder::addProduct(const SaleProduct& p, const Decimal& quantity) {
  const int index = LocalizaItem(p.reference);
  if (index < 0) {
    SaleRow row = shopRow(p, quantity, nullptr);
    // A new row whose own quantity reaches the threshold is promoted at once.
    if (p.hasPromotion() && quantity >= *p.promoQuantity) promote(row, p);
    rows_.insert(rows_.begin(), std::move(row));
    return Added::NewRow;
  }
  SaleRow& row = rows_[index];
  // A serial row with the same caption is never merged into.
  if (row.kind == SaleRow::Kind::Serial) return Added::SerialAlreadyListed;
  // The merged quantity is repriced. Reaching the threshold promotes the row; otherwise it keeps
  // its current price and loses any promotion. For example, 2 listed with threshold 3 plus 1 added
  // gives 3, which is promoted.
  const Decimal merged = row.quantity + quantity;
  if (p.hasPromotion() && merged >= *p.promoQuantity) {
    row.quantity = merged;
    promote(row, p);
  } else {
    setAmounts(row, merged, row.price);
    row.promotion.reset();
  }
  return Added::Merged;
}

SaleOrder::Added SaleOrder::addSerialUnit(const SaleProduct& p, const SerialUnit& unit) {
  // A serial number that is already listed is refused before any row is built.
  if (LocalizaItem(unit.number) >= 0) return Added::SerialAlreadyListed;
  SaleRow row = shopRow(p, kOne, &unit);
  // The unit is promoted on its own only when the threshold is 1 or less; then every listed unit
  // of the product is checked together.
  if (p.hasPromotion() && kOne >= *p.promoQuantity) promote(row, p);
  rows_.insert(rows_.begin(), std::move(row));
  promoteSerialUnits(p);
  return Added::NewRow;
}

// Once the listed units of the product reach the threshold, every unit of
// it sells at the promotion price.
void SaleOrder::promoteSerialUnits(const SaleProduct& p) {
  // With at most one row there is nothing to promote together. Units are counted by product code
  // among serial rows only.
  if (rowCount() <= 1 || !p.hasPromotion()) return;
  auto sameProduct = [&](const SaleRow& r) { return r.kind == SaleRow::Kind::Serial && r.productCode == p.code; };
  const auto units = std::count_if(rows_.begin(), rows_.end(), sameProduct);
  if (Decimal::fromInt(units) < *p.promoQuantity) return;
  for (SaleRow& r : rows_)
    if (sameProduct(r) && !r.promoted()) promote(r, p);
}

QString fuelingRefusal(const WaitingFueling& f) {
  // An empty text accepts the fueling. An amount below one cent returns the message explaining why
  // it cannot be sold.
  if (f.amount >= Decimal(1, 2)) return {};
  return QString(
             "O abastecimento %1 (%2, %3 L) vale R$ %4: um item sem valor não pode ser impresso no Cupom Fiscal nem "
             "vendido.\rEle continua em aberto: chame o supervisor para conferir a bomba %5 e resolver o "
             "abastecimento.")
      .arg(f.code)
      .arg(f.description, text::formatNumber(f.litres, u"0.000"), text::formatNumber(f.amount, u"0.00"))
      .arg(f.pump);
}

// The pump's litres, price and amount as they are: the customer pays what
// the pump shows.
void SaleOrder::addFueling(const WaitingFueling& f) {
  SaleRow row;
  row.kind = SaleRow::Kind::Fuel;
  row.caption = QString::number(f.fuel);
  row.name = f.description;
  row.productCode = f.fuel;
  row.listPrice = f.price;
  row.unitCost = kZero;
  row.saleDay = clock().now().date();
  row.taxCode = f.taxCode;
  row.fuelingCode = f.code;
  row.icmsRate = row.ipiRate = kZero;
  // Litres keep at least three decimals and the amount at least two; the amount is the pump's own,
  // not litres times price.
  row.quantity = f.litres.rescaled(std::max(f.litres.scale(), 3));
  row.price = f.price;
  row.amount = f.amount.rescaled(std::max(f.amount.scale(), 2));
  rows_.insert(rows_.begin(), std::move(row));
}

void SaleOrder::removeAt(int index) {
  // An index out of range is ignored.
  if (index < 0 || index >= rowCount()) return;
  // A copy is taken because erase invalidates the reference into rows_.
  const SaleRow removed = rows_[index];
  rows_.erase(rows_.begin() + index);
  // Only the removal of a promoted serial unit can undo the promotion of the others.
  if (removed.kind != SaleRow::Kind::Serial || !removed.promoted()) return;
  auto promotedUnit = [&](const SaleRow& r) {
    return r.kind == SaleRow::Kind::Serial && r.productCode == removed.productCode && r.promoted();
  };
  const auto left = std::count_if(rows_.begin(), rows_.end(), promotedUnit);
  // When fewer promoted units than the threshold's integer part remain, each of them goes back to
  // its list price. For example, with threshold 3, removing one of three leaves 2, so both are
  // repriced.
  if (left >= removed.promotion->quantity.integerPart()) return;
  for (SaleRow& r : rows_) {
    if (!promotedUnit(r)) continue;
    setAmounts(r, r.quantity, r.listPrice);
    r.promotion.reset();
  }
}

void SaleOrder::clear() {
  rows_.clear();
  discount_ = Decimal();
  // -1 is the customer code of an order with no picked customer.
  SaleCustomerCode = -1;
}

void SaleOrder::restore(std::vector<SaleRow> rows, const Decimal& discount, int customerCode) {
  rows_ = std::move(rows);
  discount_ = discount;
  SaleCustomerCode = customerCode;
}

Decimal SaleOrder::total() const {
  // The sum of the rows' amounts without the discount, starting from 0.00 so that an empty order
  // totals 0.00.
  Decimal sum = Decimal(0, 2);
  for (const SaleRow& row : rows_) sum += row.amount;
  return sum;
}

DiscountCheck checkDiscount(const Decimal& totalBeforeDiscount, const Decimal& discount) {
  // A zero or negative discount is refused first; then the discount must leave more than zero of
  // the total.
  if (discount <= kZero) return DiscountCheck::NotPositive;
  if (totalBeforeDiscount - discount <= kZero) return DiscountCheck::NotBelowTotal;
  return DiscountCheck::Ok;
}

Decimal changeFor(const Decimal& received, const Decimal& total) {
  // A zero amount received, or one short of the total, gives 0.00 change.
  return !received.isZero() && received >= total ? received - total : Decimal(0, 2);
}

// A zero amount never covers the total, not even a total of zero.
bool cashCovers(const Decimal& received, const Decimal& total) { return !received.isZero() && received >= total; }

}  // namespace vexo::ilha
