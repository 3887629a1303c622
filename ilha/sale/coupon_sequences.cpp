/*
 * Turns a sale order into coupon lines and sends them to the fiscal printer in the command order
 * each driver family needs. couponItems formats each row, and couponQuantity adjusts a fueling's
 * litres so quantity times price, truncated to cents, equals the amount charged. printCoupon picks
 * the sequence by printer model. Each sequence opens the coupon, calls the optional opened
 * callback, sells the items, applies discount and payment, and closes with the customer lines. It
 * returns false at the first command that fails, and the Fi2 and Sweda sequences call pause(200)
 * between commands.
 */
#include "ilha/sale/coupon_sequences.h"

#include "ilha/printer/bematech_fi1_driver.h"
#include "ilha/printer/bematech_fi2_driver.h"
#include "ilha/printer/sweda_ifs7000_driver.h"
#include "base/text/format.h"

#include <QRegularExpression>
#include <algorithm>

namespace vexo::ilha {

// The first rate with the code gives its name; with none, defaultName is used.
QString couponTaxName(int code, const std::vector<TaxRate>& rates, const QString& defaultName) {
  for (const TaxRate& r : rates)
    if (r.code == code) return r.name;
  return defaultName;
}

// Keeps the pumped litres at four decimals when they already give the amount; otherwise it clamps
// them into the band whose truncated product is the amount. Example: 5.0100 litres at 5.990 for
// 29.96 gives 30.00. low starts at 5.0016 (29.95) and steps to 5.0017 (29.96). high starts at
// 29.97 / 5.990 = 5.0033 (29.96). The result is 5.0033.
Decimal couponQuantity(const Decimal& litres, const Decimal& price, const Decimal& amount) {
  const Decimal step(1, 4), cent(1, 2);
  auto product = [&](const Decimal& q) { return (q * price).rescaled(2, Rounding::TowardZero); };
  const Decimal asPumped = litres.rescaled(4);
  // A price of zero or less cannot be divided into, so the pumped quantity stands.
  if (price <= Decimal() || product(asPumped) == amount) return asPumped;
  // The smallest and the largest quantity whose product is the amount.
  Decimal low = amount.dividedBy(price, 4, Rounding::TowardZero);
  while (product(low) < amount) low += step;
  Decimal high = (amount + cent).dividedBy(price, 4, Rounding::TowardZero);
  while (high > Decimal() && product(high) > amount) high -= step;
  // When no four-decimal quantity gives the amount, as can happen when one step of 0.0001 costs
  // more than a cent, low passes high and the pumped quantity stands.
  if (low > high) return asPumped;
  return std::clamp(asPumped, low, high);
}

std::vector<CouponItem> couponItems(const SaleOrder& order, const std::vector<TaxRate>& rates,
                                    const QString& defaultName) {
  std::vector<CouponItem> items;
  for (const SaleRow& row : order.rows()) {
    // Fuelings carry four decimals adjusted by couponQuantity; other rows carry three, taken
    // straight from the order.
    const QString quantity = row.fueling()
                                 ? text::formatNumber(couponQuantity(row.quantity, row.price, row.amount), u"0.0000")
                                 : text::formatNumber(row.quantity, u"0.000");
    items.push_back({row.caption, row.name, quantity, text::formatNumber(row.price, u"0.000"),
                     text::formatNumber(row.amount, u"0.00"), couponTaxName(row.taxCode, rates, defaultName),
                     row.fueling()});
  }
  return items;
}

QString hundredths(const Decimal& amount) {
  QString text = QString::fromStdString((amount * Decimal::fromInt(100)).toString());
  if (text.contains('.')) {
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
  }
  return text;
}

// The larger of received and total, so a short or missing received amount still pays the total.
// Received 50.00 on a 42.30 total gives 50.00.
Decimal paidAmount(const CouponInput& c) { return c.received > c.total ? c.received : c.total; }

namespace {

template <typename Closing>
Closing closingLines(const CouponInput& c) {
  Closing closing;
  // Customer lines are filled only when there is a customer; attendant and message always are.
  if (c.customer) {
    closing.nome = c.customer->name;
    closing.endereco = c.customer->address;
    closing.referencia = c.customer->reference;
    closing.bairro = c.customer->district;
  }
  closing.vendedor = c.attendant;
  closing.mensagem = c.message;
  return closing;
}

// The discount in whole hundredths, at least four digits ("0150").
QString discountDigits(const Decimal& discount) {
  // Rounded to whole hundredths; padding never shortens a longer value, so 123.45 gives "12345".
  return QString::number((discount * Decimal::fromInt(100)).rounded(0).integerPart()).rightJustified(4, '0');
}

}  // namespace

QString fi1TaxCode(const QString& taxName) {
  const QString name = taxName.trimmed().toUpper();
  static const QRegularExpression rate("^T?([0-9]{2})$");
  if (auto m = rate.match(name); m.hasMatch()) return m.captured(1);
  for (const char* kind : {"F", "I", "N"})
    if (name == kind || name == QString(kind) + kind) return QString(kind) + kind;
  return "01";
}

// Shop items go under "01" as they always have; a fueling under its own tax.
bool Venda_Bematech_Fi1(BematechFi1Driver& driver, const CouponInput& c) {
  if (!driver.Abre_Cupom_Bematech_Fi1()) return false;
  if (c.opened) c.opened();
  // The sequence stops at the first item that fails. A fueling gets its own tax code; other rows
  // get "01".
  for (const CouponItem& item : c.items)
    if (!driver.Vende_Item_Bematech_Fi1({item.code, item.description, item.fueling ? fi1TaxCode(item.taxName) : "01",
                                         item.quantity, item.value, "0", 7, 4}))
      return false;
  // Discount, payment and closing run in that order, and && stops at the first that fails.
  return driver.Desconto_Cupom_Bematech_Fi1(hundredths(c.discount), 'd') &&
         driver.Totaliza_Cupom_Bematech_Fi1(c.paymentText, hundredths(paidAmount(c))) &&
         driver.Fecha_Cupom_Bematech_Fi1(closingLines<Fi1Closing>(c));
}

bool Venda_Bematech_Fi2(BematechFi2Driver& driver, const CouponInput& c, const Pause& pause) {
  // With no customer, or no CGC/CPF, the coupon opens with an empty string.
  const QString cgc = c.customer ? c.customer->cgcCpf.value_or(QString()) : QString();
  if (!driver.Abre_Cupom_Bematech_Fi2(cgc)) return false;
  if (c.opened) c.opened();
  // The extra wait after opening happens only when a customer was given.
  if (c.customer) pause(200);
  for (const CouponItem& item : c.items) {
    if (!driver.Vende_Item_Bematech_Fi2(
            {item.code, item.description, item.taxName, "f", item.quantity, 3, item.value, "$", "0"}))
      return false;
    pause(200);
  }
  auto closing = closingLines<Fi2Closing>(c);
  closing.formaPagamento = c.paymentText;
  closing.acrescimoDesconto = "D";
  closing.tipoAcrescimoDesconto = "$";
  closing.valorAcrescimoDesconto = discountDigits(c.discount);
  closing.valorPago = hundredths(paidAmount(c));
  return driver.Fecha_Cupom_Bematech_Fi2(closing);
}

bool Venda_Sweda_IFS7000(SwedaIfs7000Driver& driver, const CouponInput& c, const Pause& pause) {
  // Here a missing customer or CGC/CPF is sent as "0", unlike the empty string for Fi2.
  const QString cgc = c.customer ? c.customer->cgcCpf.value_or("0") : QString("0");
  if (!driver.Abre_Cupom_Sweda_IFS7000(cgc)) return false;
  if (c.opened) c.opened();
  if (c.customer) pause(200);
  for (const CouponItem& item : c.items) {
    if (!driver.Vende_Item_Sweda_IFS7000(
            {item.code, item.quantity, item.value, item.subTotal, item.description, item.taxName}))
      return false;
    pause(200);
  }
  // The discount is sent only when discountShown is set; the payment goes by its index, not its
  // text.
  if (c.discountShown) {
    if (!driver.Desconto_Cupom_Sweda_IFS7000(hundredths(c.discount))) return false;
    pause(200);
  }
  if (!driver.Totaliza_Cupom_Sweda_IFS7000(QString::number(c.paymentIndex), hundredths(paidAmount(c)))) return false;
  pause(200);
  return driver.Fecha_Cupom_Sweda_IFS7000(closingLines<SwedaClosing>(c));
}

bool printCoupon(PrinterDispatcher& dispatcher, const CouponInput& coupon, const Pause& pause) {
  // The Zanthus model shares the Sweda sequence; any other model prints nothing and reports
  // success.
  switch (dispatcher.settings().model) {
    case kBematechFi1:
      return Venda_Bematech_Fi1(dispatcher.bematechFi1(), coupon);
    case kBematechFi2:
      return Venda_Bematech_Fi2(dispatcher.bematechFi2(), coupon, pause);
    case kZanthusQz1000:
    case kSwedaIfs7000:
      return Venda_Sweda_IFS7000(dispatcher.sweda(), coupon, pause);
    default:
      return true;
  }
}

}  // namespace vexo::ilha
