/*
 * Fiscal arithmetic shared by the note windows: a percentage of an amount, an item's discounted
 * subtotal, its discount and its IPI, and a check of typed item values against computed ones, with
 * the question text for a mismatch. It also merges a repeated item into its row, sums the note's
 * tax totals, computes the grand total, and builds the select that lists the CFOP codes for a
 * direction and a state. Every percentage goes through percentOf, so rounding happens only there,
 * and only when the scale would pass Decimal::kMaxScale. The functions keep no state: callers pass
 * rows and charges in and take the results back.
 */
#include "retaguarda/fiscal/invoice_amounts.h"

namespace vexo::fiscal {

namespace {

const Decimal kHundred = Decimal::fromInt(100);

// A row's rate as the totals read it: above 0 it counts, otherwise not.
bool counts(const std::optional<Decimal>& rate) { return rate && *rate > Decimal(); }

// The rate a row contributes, after the policy for a text that did not read.
std::optional<Decimal> effectiveRate(const std::optional<Decimal>& rate,
                                     const std::optional<Decimal>& previous,
                                     UnreadableRate unreadable) {
  // A rate that was read passes through unchanged. An unread one (nullopt) becomes the previous
  // row's effective rate under KeepsPrevious, and otherwise stays unread, so the row then does not
  // count.
  if (rate) return rate;
  return unreadable == UnreadableRate::KeepsPrevious ? previous : std::optional<Decimal>();
}

}  // namespace

// Divides by 100 exactly by moving the decimal point two places while the product's scale leaves
// room, so 10.00 × 5 = 50 becomes 0.50 with no rounding. Only past kMaxScale does it divide and
// round to kMaxScale places.
Decimal percentOf(const Decimal& amount, const Decimal& ratePercent) {
  const Decimal product = amount * ratePercent;
  if (product.scale() + 2 <= Decimal::kMaxScale) return Decimal(product.units(), product.scale() + 2);
  return product.dividedBy(kHundred, Decimal::kMaxScale);
}

// Gross is quantity × price, less its own discount percentage: 3 × 20.00 at 10 % gives 60 − 6 =
// 54.
Decimal itemSubtotal(const Decimal& quantity, const Decimal& unitPrice,
                     const Decimal& discountPercent) {
  const Decimal gross = quantity * unitPrice;
  return gross - percentOf(gross, discountPercent);
}

Decimal itemDiscount(const Decimal& quantity, const Decimal& unitPrice, const Decimal& discountPercent) {
  return percentOf(quantity * unitPrice, discountPercent);
}

// The IPI is taken on the subtotal after its discount, not on the gross.
Decimal itemIpi(const Decimal& subtotal, const Decimal& ipiRate) {
  return percentOf(subtotal, ipiRate);
}

// The IPI is checked against the typed subtotal, not the computed one. A wrong subtotal with an
// IPI that fits it therefore reports Subtotal alone.
AmountMismatch checkTypedItem(const TypedItem& item) {
  const bool subtotalOff =
      item.subtotal != itemSubtotal(item.quantity, item.unitPrice, item.discountPercent);
  const bool ipiOff = item.ipiValue != itemIpi(item.subtotal, item.ipiRate);
  if (subtotalOff && ipiOff) return AmountMismatch::SubtotalAndIpi;
  if (subtotalOff) return AmountMismatch::Subtotal;
  if (ipiOff) return AmountMismatch::Ipi;
  return AmountMismatch::None;
}

// None, and any value not listed, gives an empty string.
QString mismatchQuestion(AmountMismatch mismatch) {
  switch (mismatch) {
    case AmountMismatch::SubtotalAndIpi:
      return QStringLiteral(
          "Os valores calculados para \"Sub-Total\" e \"Valor IPI\" não conferem.\nDeseja continuar?");
    case AmountMismatch::Subtotal:
      return QStringLiteral("O valor calculado para \"Sub-Total\" não confere.\nDeseja continuar?");
    case AmountMismatch::Ipi:
      return QStringLiteral("O valor calculado para \"Valor IPI\" não confere.\nDeseja continuar?");
    case AmountMismatch::None:
      break;
  }
  return {};
}

// Outgoing merge: the added quantity's amount at the unit price, with no discount, is added to the
// subtotal. Only that amount's IPI is added to ipiValue, so the IPI already in the row stays as it
// was.
void mergeOutgoing(ListedItem& row, const Decimal& added) {
  const Decimal amount = added * row.unitPrice;
  row.quantity += added;
  row.subtotal += amount;
  row.ipiValue += percentOf(amount, row.ipiRate);
}

// Incoming merge: the added quantity's discounted subtotal and its discount are added, and then
// the IPI is recomputed on the whole new subtotal rather than added.
void mergeIncoming(ListedItem& row, const Decimal& added) {
  row.quantity += added;
  row.subtotal += itemSubtotal(added, row.unitPrice, row.discountPercent);
  row.discountAmount += itemDiscount(added, row.unitPrice, row.discountPercent);
  row.ipiValue = itemIpi(row.subtotal, row.ipiRate);
}

// Carries the effective rates from row to row in icms and ipi. Every row adds its subtotal to
// products, but adds to a tax's base and tax only while that tax's effective rate is above 0. The
// totals' rate ends as the last rate that counted. Example with KeepsPrevious and rates 12,
// unread, 0: the first two rows count at 12 and the third is skipped. Under the other policy only
// the first row counts.
NoteTotals sumItems(const std::vector<RowTaxes>& rows, UnreadableRate unreadable) {
  NoteTotals totals;
  std::optional<Decimal> icms, ipi;  // the rates of the row before, for KeepsPrevious
  for (const RowTaxes& row : rows) {
    icms = effectiveRate(row.icmsRate, icms, unreadable);
    ipi = effectiveRate(row.ipiRate, ipi, unreadable);
    if (counts(icms)) {
      totals.icmsRate = icms;
      totals.icmsBase += row.subtotal;
      totals.icmsTax += percentOf(row.subtotal, *icms);
    }
    if (counts(ipi)) {
      totals.ipiRate = ipi;
      totals.ipiBase += row.subtotal;
      totals.ipiTax += percentOf(row.subtotal, *ipi);
    }
    totals.products += row.subtotal;
  }
  return totals;
}

// Freight 10 + products 100 + IPI 5 + insurance 2 + other costs 3 − discount 20 gives 100.
Decimal noteTotal(const NoteTotals& totals, const NoteCharges& charges) {
  return charges.freight + (totals.products + totals.ipiTax) + charges.insurance +
         charges.otherCosts - charges.discount;
}

// The code's first digit is chosen by direction and by where the party is: in the informant's
// state, EX, empty, or any other state. Outgoing with the party in the informant's state yields
// "select * from cfop_codigo where cod_cfop_codigo starting with 5 order by cod_cfop_codigo".
std::string cfopStatement(InvoiceDirection direction, std::string_view partyState,
                          const std::optional<std::string>& informantState) {
  const bool outgoing = direction == InvoiceDirection::Outgoing;
  // Inside the state, other states, abroad.
  const char* first[3] = {outgoing ? "5" : "1", outgoing ? "6" : "2", outgoing ? "7" : "3"};
  const auto startingWith = [](const char* digit) {
    return std::string("cod_cfop_codigo starting with ") + digit;
  };
  std::string condition;
  // A party state matches only when the informant's state is known. Without it, any state that is
  // neither EX nor empty takes the other-states digit.
  if (informantState && partyState == *informantState) {
    condition = startingWith(first[0]);
  } else if (partyState == "EX") {
    condition = startingWith(first[2]);
  } else if (partyState.empty()) {
    // The outgoing note lists all its own codes; the incoming one every code.
    if (outgoing)
      condition = startingWith(first[0]) + " or " + startingWith(first[1]) + " or " +
                  startingWith(first[2]);
  } else {
    condition = startingWith(first[1]);
  }
  std::string statement = "select * from cfop_codigo";
  // With no condition (an incoming note with an empty state), every code is listed.
  if (!condition.empty()) statement += " where " + condition;
  return statement + " order by cod_cfop_codigo";
}

}  // namespace vexo::fiscal
