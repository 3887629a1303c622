/*
 * Computes invoice amounts on Decimal values, with no widgets or shared state beyond one constant.
 * Percentages stay exact by widening the product's scale instead of dividing. Item subtotal,
 * discount and IPI are built from these percentages. The refusal functions run the same
 * arithmetic, turn any std::overflow_error into their message, and bound the result with
 * fitsAmountColumn, returning an empty QString when it fits. Further functions check typed boxes
 * against their computed values, grow a listed row by a repeated quantity, sum a note's totals
 * under a policy for unreadable rates, choose the CFOP statement by state, and split a whole in
 * proportion to cents.
 */
#include "retaguarda/fiscal/invoices/invoice_amounts.h"

#include <stdexcept>

namespace vexo::fiscal {

namespace {

// Read only by percentOf's fallback, when the product's scale cannot grow by two more places.
const Decimal kHundred = Decimal::fromInt(100);

// A row's rate as the totals read it: above 0 it counts, otherwise not.
bool counts(const std::optional<Decimal>& rate) { return rate && *rate > Decimal(); }

// The rate a row contributes, after the policy for a text that did not read.
std::optional<Decimal> effectiveRate(const std::optional<Decimal>& rate, const std::optional<Decimal>& previous,
                                     UnreadableRate unreadable) {
  // A read rate always wins. An empty one becomes the previous row's only under KeepsPrevious;
  // otherwise it stays empty, which counts() treats as not counting. Rows read as 12, unreadable,
  // 0 give 12, 12, 0 under KeepsPrevious, and 12, none, 0 under CountsAsZero.
  if (rate) return rate;
  return unreadable == UnreadableRate::KeepsPrevious ? previous : std::optional<Decimal>();
}

}  // namespace

// Dividing by 100 is done by keeping the product's units and raising its scale by two. For 250 ×
// 17 the product is 4250 at scale 0, which becomes units 4250 at scale 2, or 42.50. Only when that
// would pass kMaxScale is a real division made, to kMaxScale places.
Decimal percentOf(const Decimal& amount, const Decimal& ratePercent) {
  const Decimal product = amount * ratePercent;
  if (product.scale() + 2 <= Decimal::kMaxScale) return Decimal(product.units(), product.scale() + 2);
  return product.dividedBy(kHundred, Decimal::kMaxScale);
}

// 3 × 10.50 at 10 % gives a gross of 31.50, a discount of 3.150 and a subtotal of 28.350.
Decimal itemSubtotal(const Decimal& quantity, const Decimal& unitPrice, const Decimal& discountPercent) {
  const Decimal gross = quantity * unitPrice;
  // No discount: the product as it stands, without the places a discount's percentage would add.
  return discountPercent.isZero() ? gross : gross - percentOf(gross, discountPercent);
}

// Uses the same percentage that itemSubtotal subtracts, so the subtotal plus this discount equals
// quantity × price.
Decimal itemDiscount(const Decimal& quantity, const Decimal& unitPrice, const Decimal& discountPercent) {
  return percentOf(quantity * unitPrice, discountPercent);
}

Decimal itemIpi(const Decimal& subtotal, const Decimal& ipiRate) { return percentOf(subtotal, ipiRate); }

// The bound is exclusive and applies to the absolute value. 999999999999999.999 fits, and so does
// its negative, while 10^15 does not.
bool fitsAmountColumn(const Decimal& value) {
  static const Decimal kLimit = Decimal::fromInt(1'000'000'000'000'000);
  return value.abs() < kLimit;
}

// The IPI is checked on the subtotal just computed. An oversized subtotal, an oversized IPI or an
// overflow in either step all yield the same refusal.
QString itemAmountsRefusal(const Decimal& quantity, const Decimal& unitPrice, const Decimal& discountPercent,
                           const Decimal& ipiRate) {
  const QString refusal = QStringLiteral(
      "Quantidade vezes Valor Unitário dá um valor grande demais para a Nota Fiscal.\n"
      "Verifique os valores digitados.");
  try {
    const Decimal subtotal = itemSubtotal(quantity, unitPrice, discountPercent);
    if (fitsAmountColumn(subtotal) && fitsAmountColumn(itemIpi(subtotal, ipiRate))) return {};
  } catch (const std::overflow_error&) {
  }
  return refusal;
}

// One percentOf is made. Too large, or overflowing, both give the refusal.
QString taxRefusal(const Decimal& base, const Decimal& ratePercent) {
  try {
    if (fitsAmountColumn(percentOf(base, ratePercent))) return {};
  } catch (const std::overflow_error&) {
  }
  return QStringLiteral(
      "O imposto calculado dá um valor grande demais para a Nota Fiscal.\n"
      "Verifique os valores digitados.");
}

// The parts are added in the order products, subtotal, ipiTax, ipi, charges, each rounded to 3
// places first. An overflow during rounding or addition gives the refusal, like a sum that is too
// large.
QString noteTotalRefusal(const Decimal& products, const Decimal& ipiTax, const Decimal& charges,
                         const Decimal& subtotal, const Decimal& ipi) {
  try {
    // At the column's places: a zero IPI of many places would widen the sum past what it can hold.
    Decimal total;
    for (const Decimal& part : {products, subtotal, ipiTax, ipi, charges}) total += part.rounded(3);
    if (fitsAmountColumn(total)) return {};
  } catch (const std::overflow_error&) {
  }
  return QStringLiteral(
      "Com este item o Valor Total da Nota passaria de 15 dígitos antes da vírgula, o que a Nota Fiscal "
      "não comporta.\nVerifique os valores digitados.");
}

// When the typed subtotal is off, the IPI is compared with the IPI of that typed subtotal. An IPI
// that correctly follows a typed-over subtotal therefore does not count as off as well.
AmountMismatch checkTypedItem(const TypedItem& item, int shownDecimals) {
  auto differ = [shownDecimals](const Decimal& typed, const Decimal& computed) {
    return typed.rounded(shownDecimals) != computed.rounded(shownDecimals);
  };
  const Decimal subtotal = itemSubtotal(item.quantity, item.unitPrice, item.discountPercent);
  const bool subtotalOff = differ(item.subtotal, subtotal);
  // The IPI of the subtotal that stands: the computed one unless typed over.
  const bool ipiOff = differ(item.ipiValue, itemIpi(subtotalOff ? item.subtotal : subtotal, item.ipiRate));
  if (subtotalOff && ipiOff) return AmountMismatch::SubtotalAndIpi;
  if (subtotalOff) return AmountMismatch::Subtotal;
  if (ipiOff) return AmountMismatch::Ipi;
  return AmountMismatch::None;
}

// None, and any value outside the listed cases, leaves the switch and returns an empty text.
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

// Only the added part is priced, with no discount, and only its IPI is added. Whatever the row
// already held stays, even if typed over. A row of 2 × 10 at 5 % IPI grown by 3 gains 30 in
// subtotal and 1.50 in IPI.
void mergeOutgoing(ListedItem& row, const Decimal& added) {
  const Decimal amount = added * row.unitPrice;
  row.quantity += added;
  row.subtotal += amount;
  row.ipiValue += percentOf(amount, row.ipiRate);
}

// The added quantity takes the row's discount. The IPI is then recomputed on the whole new
// subtotal, replacing any IPI the row held before.
void mergeIncoming(ListedItem& row, const Decimal& added) {
  row.quantity += added;
  row.subtotal += itemSubtotal(added, row.unitPrice, row.discountPercent);
  row.discountAmount += itemDiscount(added, row.unitPrice, row.discountPercent);
  row.ipiValue = itemIpi(row.subtotal, row.ipiRate);
}

// Walks the rows in order. Each row's subtotal always goes into products, and into a base and tax
// only while that tax's effective rate is above 0. The reported rates are overwritten by every
// counting row, so they end as the last counting row's.
NoteTotals sumItems(const std::vector<RowTaxes>& rows, UnreadableRate unreadable) {
  NoteTotals totals;
  // Carried across iterations. Under CountsAsZero they become empty at every unreadable row, so a
  // rate never outlives its row.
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

Decimal noteTotal(const NoteTotals& totals, const NoteCharges& charges) {
  return charges.freight + (totals.products + totals.ipiTax) + charges.insurance + charges.otherCosts -
         charges.discount;
}

// The same-state test comes before the "EX" and empty tests, and a missing informant state never
// matches. For an outgoing note, party "SP" and informant "SP", the result is "select * from
// cfop_codigo where cod_cfop_codigo starting with 5 order by cod_cfop_codigo". An incoming note
// with an empty party state gets no where clause at all.
std::string cfopStatement(InvoiceDirection direction, std::string_view partyState,
                          const std::optional<std::string>& informantState) {
  const bool outgoing = direction == InvoiceDirection::Outgoing;
  // Inside the state, other states, abroad.
  const char* first[3] = {outgoing ? "5" : "1", outgoing ? "6" : "2", outgoing ? "7" : "3"};
  const auto startingWith = [](const char* digit) { return std::string("cod_cfop_codigo starting with ") + digit; };
  std::string condition;
  if (informantState && partyState == *informantState) {
    condition = startingWith(first[0]);
  } else if (partyState == "EX") {
    condition = startingWith(first[2]);
  } else if (partyState.empty()) {
    // The outgoing note lists all its own codes; the incoming one every code.
    if (outgoing)
      condition = startingWith(first[0]) + " or " + startingWith(first[1]) + " or " + startingWith(first[2]);
  } else {
    condition = startingWith(first[1]);
  }
  std::string statement = "select * from cfop_codigo";
  if (!condition.empty()) statement += " where " + condition;
  return statement + " order by cod_cfop_codigo";
}

// Every share starts at 0.00. Here last is the index of the final non-zero weight, or the final
// index when all weights are zero. Sharing 10.00 by 1, 1, 1 gives 3.33, 3.33 and the remainder
// 3.34.
std::vector<Decimal> shareByValue(const Decimal& whole, const std::vector<Decimal>& weights) {
  std::vector<Decimal> shares(weights.size(), Decimal(0, 2));
  if (weights.empty()) return shares;
  Decimal sum;
  std::size_t last = weights.size() - 1;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    sum += weights[i];
    if (!weights[i].isZero()) last = i;
  }
  const Decimal target = whole.rounded(2);
  Decimal given;
  // With a zero sum no division is made. The last share then takes the whole amount rounded to
  // cents, and all the others stay 0.00.
  for (std::size_t i = 0; i < weights.size() && !sum.isZero(); ++i) {
    if (i == last) continue;
    shares[i] = (target * weights[i]).dividedBy(sum, 2);
    given += shares[i];
  }
  shares[last] = target - given;
  return shares;
}

}  // namespace vexo::fiscal
