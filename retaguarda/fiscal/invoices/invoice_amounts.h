#pragma once
// The amounts of an invoice, shared by the outgoing and the incoming note:
// what an item's boxes compute while typed, the check before an item joins
// the note, a repeated item merged into its row, the note's bases, taxes and
// totals summed from the item list, and the fiscal operation codes that fit
// the other party's state. No widgets: the windows feed it their values.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "base/text/decimal.h"

namespace vexo::fiscal {

// Rate percent of Amount, exact (no rounding): 100 x 17 % = 17.
Decimal percentOf(const Decimal& amount, const Decimal& ratePercent);

// "Sub-Total": quantity x price, less the discount percentage (0 on the
// outgoing note, which has no item discount).
Decimal itemSubtotal(const Decimal& quantity, const Decimal& unitPrice, const Decimal& discountPercent = {});
// "Valor IPI": the subtotal's IPI.
Decimal itemIpi(const Decimal& subtotal, const Decimal& ipiRate);

// An item's boxes as the operator left them.
struct TypedItem {
  Decimal quantity, unitPrice, discountPercent, subtotal, ipiRate, ipiValue;
};

enum class AmountMismatch { None, SubtotalAndIpi, Subtotal, Ipi };
// The typed subtotal and IPI against what they compute to, at the places
// their boxes show: a subtotal of 3,345 shown as "3,35" agrees.
AmountMismatch checkTypedItem(const TypedItem& item, int shownDecimals);
// The Yes/No question "Atenção!" asks for a mismatch; empty for None.
QString mismatchQuestion(AmountMismatch mismatch);

// The note's amount columns are numeric(18,3): 15 digits before the comma.
bool fitsAmountColumn(const Decimal& value);
// Why typed amounts cannot make an item: its subtotal or IPI would not fit
// its column (nor the arithmetic). Empty when they can; asked before any of
// the item's arithmetic, so a key that would overflow is refused.
QString itemAmountsRefusal(const Decimal& quantity, const Decimal& unitPrice, const Decimal& discountPercent = {},
                           const Decimal& ipiRate = {});
// Why a tax of Rate percent on Base would not fit its column. Empty when it would.
QString taxRefusal(const Decimal& base, const Decimal& ratePercent);
// Why a note whose products total and IPI come to these cannot take one more
// subtotal and its IPI. Empty when it can.
QString noteTotalRefusal(const Decimal& products, const Decimal& ipiTax, const Decimal& charges,
                         const Decimal& subtotal, const Decimal& ipi);

// The discount amount of an item: quantity x price x discount percentage.
Decimal itemDiscount(const Decimal& quantity, const Decimal& unitPrice, const Decimal& discountPercent);

// One row of a note's item list, in the values its texts hold.
struct ListedItem {
  Decimal quantity, unitPrice, discountPercent, subtotal, ipiRate, ipiValue;
  Decimal discountAmount{};  // the incoming note's "Valor Desconto"
};
// A repeated reference on the outgoing note: the row grows by Added at its
// own price and IPI rate.
void mergeOutgoing(ListedItem& row, const Decimal& added);
// The same on the incoming note, where the row's discount applies to the
// added quantity (its amount joins the row's discount amount, which the tax
// file reports) and the IPI follows the new subtotal.
void mergeIncoming(ListedItem& row, const Decimal& added);

// A row's part in the note's totals; an empty rate is one its text could not
// be read as.
struct RowTaxes {
  Decimal subtotal;
  std::optional<Decimal> icmsRate, ipiRate;
};
// The outgoing note counts an unreadable rate as 0; the incoming note keeps
// the previous row's.
enum class UnreadableRate { CountsAsZero, KeepsPrevious };

struct NoteTotals {
  Decimal products, icmsBase, icmsTax, ipiBase, ipiTax;
  // The rate of the lowest row that has one above 0; empty when none has.
  std::optional<Decimal> icmsRate, ipiRate;
};
NoteTotals sumItems(const std::vector<RowTaxes>& rows, UnreadableRate unreadable);

// The note's charges; the incoming note has no note-level discount (0).
struct NoteCharges {
  Decimal freight, insurance, otherCosts, discount;
};
// freight + (products + IPI) + insurance + other costs - discount.
Decimal noteTotal(const NoteTotals& totals, const NoteCharges& charges);

// Whole shared in proportion to Weights, each share to the cent; the last
// share with a weight (the last one when none has) takes what the rounding
// leaves, so that the shares add up to the whole at cents.
std::vector<Decimal> shareByValue(const Decimal& whole, const std::vector<Decimal>& weights);

// The fiscal operation codes of a note: outgoing codes begin 5 (inside the
// state), 6 (other states) and 7 (abroad); incoming ones 1, 2 and 3.
enum class InvoiceDirection { Outgoing, Incoming };
// The statement listing the codes that fit the other party's state, given
// the informant's state (empty when no informant row exists). Fixed texts:
// the states choose among them and never enter the statement.
std::string cfopStatement(InvoiceDirection direction, std::string_view partyState,
                          const std::optional<std::string>& informantState);

}  // namespace vexo::fiscal
