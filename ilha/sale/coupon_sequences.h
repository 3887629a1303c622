#pragma once
// The fiscal coupon of a closed order, per printer model: what the coupon
// reads of the order, and the sequence of each model's coupon routines.
// Each sequence stops at the first routine that fails (the driver has
// shown and logged the failure) and answers whether the coupon was closed.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "ilha/printer/ecf_global.h"
#include "ilha/sale/sale_order.h"

namespace vexo::ilha {

// An item as the drivers send it: the quantity with three decimals, or
// four for a fueling (couponQuantity()), the unit price with three and the
// amount with two.
struct CouponItem {
  QString code, description, quantity, value, subTotal, taxName;
  bool fueling = false;
};

// A tax name as the Bematech FI's item command takes it (two characters):
// "T01" gives "01", "F" or "FF" gives "FF" (likewise "II" and "NN").
QString fi1TaxCode(const QString& taxName);

// The customer's lines under the coupon; empty for a walk-in sale.
struct CouponCustomer {
  std::optional<QString> cgcCpf;  // CGCCPF, none when null
  QString name, address, reference, district;
};

struct CouponInput {
  std::vector<CouponItem> items;           // from the top row of the sale list
  std::optional<CouponCustomer> customer;  // none when not found
  Decimal total, discount;
  Decimal received;            // what the cashier was given; below the total: the total
  bool discountShown = false;  // the discount panel was opened (F12)
  QString paymentText;         // "1 - Dinheiro" ...
  int paymentIndex = 0;        // 1 to 4
  QString attendant, message;
  // Called once the printer opened the coupon: its COO is given from then.
  std::function<void()> opened;
};

// The printer tax name of a row: its TRIBECF row's NOME, else the default
// tax's (a fueling's code 0 has no row).
QString couponTaxName(int code, const std::vector<TaxRate>& rates, const QString& defaultName);
// The items of the order, with their tax names.
std::vector<CouponItem> couponItems(const SaleOrder& order, const std::vector<TaxRate>& rates,
                                    const QString& defaultName);
// The quantity a fueling is printed with: the pump's litres to four
// decimals (every model's item command takes four), nearest the pump's,
// such that the printer's own product, quantity x unit price cut to the
// cent, is what the pump charged. 4,404 L at 5,790 for 25,50 prints 4,4042
// (4,4042 x 5,790 = 25,5003); the litres as they are when they already give
// the pump's amount. Only a price of 100,00 or more per unit could find no
// such quantity; the litres then go as they are.
Decimal couponQuantity(const Decimal& litres, const Decimal& price, const Decimal& amount);
// An amount in hundredths, as the shortest decimal text: 34.99 gives "3499".
QString hundredths(const Decimal& amount);
// The payment the coupon prints: what was received, so that the printer
// prints the change; never below the total.
Decimal paidAmount(const CouponInput& coupon);

using Pause = std::function<void(int milliseconds)>;

bool Venda_Bematech_Fi1(BematechFi1Driver& driver, const CouponInput& coupon);
bool Venda_Bematech_Fi2(BematechFi2Driver& driver, const CouponInput& coupon, const Pause& pause);
bool Venda_Sweda_IFS7000(SwedaIfs7000Driver& driver, const CouponInput& coupon, const Pause& pause);

// The coupon of the configured model; a model without a sequence (4 and
// above) prints nothing and counts as printed.
bool printCoupon(PrinterDispatcher& dispatcher, const CouponInput& coupon, const Pause& pause);

}  // namespace vexo::ilha
