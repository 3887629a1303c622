// The invoice amounts as both notes compute them: typed items, the check
// before an item joins, merges, the note's totals and figures, a base shared
// by value, and the fiscal codes.
#include <gtest/gtest.h>

#include "retaguarda/fiscal/invoices/invoice_amounts.h"
#include "retaguarda/fiscal/invoices/note_figures.h"

namespace vexo::fiscal {
namespace {

// Dereferences the parse result unchecked, so every text passed in these tests must be a
// well-formed decimal.
Decimal dec(const char* text) { return *Decimal::parse(text); }

TEST(InvoiceAmounts, TypedItemAmounts) {
  // The subtotal is quantity times price, kept exact: 2 x 1.505 gives 3.01 with no rounding asked
  // of it.
  const Decimal subtotal = itemSubtotal(dec("2"), dec("1.505"));
  EXPECT_EQ(subtotal, dec("3.01"));
  // The IPI is the rate as a percentage of the subtotal, kept at its full places: 10 % of 3.01 is
  // 0.301, not rounded to a cent.
  EXPECT_EQ(itemIpi(subtotal, dec("10")), dec("0.301"));
  // A third argument is a discount percentage taken off the product: 4 x 2.50 = 10, less 10 % = 9.
  EXPECT_EQ(itemSubtotal(dec("4"), dec("2.50"), dec("10")), dec("9"));
}

TEST(InvoiceAmounts, CheckBeforeAddingAsksForWhatDisagrees) {
  struct Case {
    const char* subtotal;
    const char* ipiValue;
    AmountMismatch expected;
  } cases[] = {
      {"20", "2", AmountMismatch::None},
      {"21", "2.1", AmountMismatch::Subtotal},  // the IPI follows the typed total
      {"20", "3", AmountMismatch::Ipi},
      {"21", "3", AmountMismatch::SubtotalAndIpi},
  };
  for (const Case& c : cases) {
    // Fields in order: quantity 2, price 10, no discount, the typed subtotal, IPI rate 10 and the
    // typed IPI, so the computed pair is 20 and 2.
    const TypedItem item{dec("2"), dec("10"), {}, dec(c.subtotal), dec("10"), dec(c.ipiValue)};
    // The 2 is the number of places at which the typed and computed amounts are compared, as the
    // next test's cases show.
    EXPECT_EQ(checkTypedItem(item, 2), c.expected) << c.subtotal << " " << c.ipiValue;
  }
  // No mismatch yields no question, so an empty text means the item can join without asking.
  EXPECT_TRUE(mismatchQuestion(AmountMismatch::None).isEmpty());
  EXPECT_TRUE(mismatchQuestion(AmountMismatch::SubtotalAndIpi).contains("não conferem"));
}

// The boxes show two places: what they show of the computed amounts agrees.
TEST(InvoiceAmounts, AmountsWithMorePlacesThanShownAgreeAtTheShownPlaces) {
  struct Case {
    const char *quantity, *price, *discount, *shownSubtotal, *ipiRate, *shownIpi;
    AmountMismatch expected;
  } cases[] = {
      {"3", "1.115", "0", "3.35", "0", "0", AmountMismatch::None},              // 3,345
      {"4", "2.345678", "10", "8.44", "10", "0.84", AmountMismatch::None},      // 8,4444408 and 0,84444408
      {"4", "2.345678", "10", "8.45", "10", "0.85", AmountMismatch::Subtotal},  // a cent typed over
      {"4", "2.345678", "10", "8.44", "10", "0.85", AmountMismatch::Ipi},
  };
  for (const Case& c : cases) {
    // The first case shows the shown places are reached by rounding half up: 3 x 1.115 = 3.345
    // agrees with 3.35. In the third, 10 % of the typed 8.45 is 0.845, which rounds to the typed
    // 0.85, so only the subtotal disagrees; in the fourth, 10 % of 8.44 is 0.844, which rounds to
    // 0.84 against the typed 0.85.
    const TypedItem item{dec(c.quantity),      dec(c.price),   dec(c.discount),
                         dec(c.shownSubtotal), dec(c.ipiRate), dec(c.shownIpi)};
    EXPECT_EQ(checkTypedItem(item, 2), c.expected) << c.quantity << " x " << c.price;
  }
}

// Amounts that would not fit the note's numeric(18,3) columns, or the
// arithmetic, are refused before they are computed.
TEST(InvoiceAmounts, AmountsTooLargeForTheNoteAreRefused) {
  struct Case {
    const char *quantity, *price;
    bool refused;
  } cases[] = {
      {"99999999999.00", "99999999.000", true},  // 10^19: past any column
      {"1000000", "1000000000", true},           // 10^15 exactly: one digit too many
      {"999999", "1000000000", false},           // 999.999.000.000.000
      {"1000.00", "90000000.000", false},        // 9 x 10^10, at the places the entries hold
      {"5.00", "5.500", false},
  };
  // A refusal comes back as a message; an empty text means the amounts are accepted. numeric(18,3)
  // leaves fifteen digits before the point, so the product must stay below 10^15.
  for (const Case& c : cases)
    EXPECT_EQ(!itemAmountsRefusal(dec(c.quantity), dec(c.price)).isEmpty(), c.refused)
        << c.quantity << " x " << c.price;
  // The fourth amount is added to the first: 999999999999999 + 1 reaches 10^15 and is refused,
  // while 999999999999998 + 1 still fits in fifteen digits.
  EXPECT_TRUE(noteTotalRefusal(dec("999999999999999"), {}, {}, dec("1"), {}).size() > 0);
  EXPECT_TRUE(noteTotalRefusal(dec("999999999999998"), {}, {}, dec("1"), {}).isEmpty());
}

TEST(InvoiceAmounts, MergesFollowEachNotesRule) {
  // Quantity 2 at 10, no discount, subtotal 20, IPI rate 10, IPI 2; merging 3 more recomputes
  // everything from the row's own price: 5 x 10 = 50, and 10 % of that is 5.
  ListedItem outgoing{dec("2"), dec("10"), {}, dec("20"), dec("10"), dec("2")};
  mergeOutgoing(outgoing, dec("3"));
  EXPECT_EQ(outgoing.quantity, dec("5"));
  EXPECT_EQ(outgoing.subtotal, dec("50"));
  EXPECT_EQ(outgoing.ipiValue, dec("5"));

  // Quantity 2 at 10 less 10 %, subtotal 18, IPI rate 5, IPI 0.9, discount amount 2; one unit more
  // gives 3 x 10 less 10 % = 27, and 5 % of 27 = 1.35.
  ListedItem incoming{dec("2"), dec("10"), dec("10"), dec("18"), dec("5"), dec("0.9"), dec("2")};
  mergeIncoming(incoming, dec("1"));
  EXPECT_EQ(incoming.quantity, dec("3"));
  EXPECT_EQ(incoming.subtotal, dec("27"));
  EXPECT_EQ(incoming.ipiValue, dec("1.35"));
  EXPECT_EQ(incoming.discountAmount, dec("3"));  // the added unit's discount joins the first ones
}

TEST(InvoiceAmounts, NoteTotalsTakeTheLowestRatedRowsRates) {
  const std::vector<RowTaxes> rows = {
      {dec("60"), dec("18"), dec("10")},
      {dec("40"), dec("0"), dec("10")},
      {dec("10"), dec("12"), std::nullopt},
  };
  // Each row is value, ICMS rate and IPI rate. Only rows with an ICMS rate above 0 form the ICMS
  // base, 60 + 10 = 70, and the note's rate is the lowest of them, 12. The missing IPI rate counts
  // as 0, so the IPI base is 60 + 40.
  const NoteTotals outgoing = sumItems(rows, UnreadableRate::CountsAsZero);
  EXPECT_EQ(outgoing.products, dec("110"));
  EXPECT_EQ(outgoing.icmsBase, dec("70"));
  EXPECT_EQ(outgoing.icmsTax, dec("12"));  // 10.8 + 1.2
  EXPECT_EQ(*outgoing.icmsRate, dec("12"));
  EXPECT_EQ(outgoing.ipiBase, dec("100"));
  EXPECT_EQ(outgoing.ipiTax, dec("10"));
  // The incoming note reads an unreadable rate as the row before's.
  const NoteTotals incoming = sumItems(rows, UnreadableRate::KeepsPrevious);
  // The third row borrows the second row's 10 %, so all 110 is taxed, giving 11.
  EXPECT_EQ(incoming.ipiBase, dec("110"));
  EXPECT_EQ(incoming.ipiTax, dec("11"));

  // A row whose ICMS rate is 0 adds nothing to the base and leaves the note with no ICMS rate at
  // all, not with a rate of 0.
  const NoteTotals untaxed = sumItems({{dec("5"), dec("0"), dec("0")}}, UnreadableRate::CountsAsZero);
  EXPECT_EQ(untaxed.icmsBase, Decimal());
  EXPECT_FALSE(untaxed.icmsRate.has_value());
}

TEST(InvoiceAmounts, NoteTotalAddsChargesAndTakesTheDiscount) {
  const NoteTotals totals = sumItems({{dec("100"), std::nullopt, dec("10")}}, UnreadableRate::CountsAsZero);
  // The products 100 and the IPI 10 give 110. The first three charges are added and the fourth is
  // taken off: 110 + 10 + 5 + 2 - 7 = 120. An empty fourth takes off nothing, giving 127.
  EXPECT_EQ(noteTotal(totals, {dec("10"), dec("5"), dec("2"), dec("7")}), dec("120"));
  EXPECT_EQ(noteTotal(totals, {dec("10"), dec("5"), dec("2"), {}}), dec("127"));
}

// The one rule of a NULL figure, which the screen shows as 0.
TEST(InvoiceAmounts, AStoredNullStaysNullWhileItShowsZeroButANewNoteStoresEveryFigure) {
  struct Case {
    const char* name;
    Figure stored;
    const char* shown;
    bool newNote;
    Figure expected;
  } cases[] = {
      {"stored null, still 0", Figure(), "0", false, Figure()},
      {"stored null, typed 5", Figure(), "5", false, Figure(dec("5"))},
      {"stored 5, cleared to 0", Figure(dec("5")), "0", false, Figure(dec("0"))},
      {"stored 0, still 0", Figure(dec("0")), "0", false, Figure(dec("0"))},
      {"new note, 0", Figure(), "0", true, Figure(dec("0"))},
  };
  for (const Case& c : cases) {
    // A figure stays NULL only while it was NULL and is still shown as 0 on a stored note. Any
    // other value typed, including 0 over a stored 5, becomes a real value, and a new note makes
    // every figure a value.
    const Figure typed = c.stored.typed(dec(c.shown), c.newNote);
    EXPECT_EQ(typed, c.expected) << c.name;
    db::Params row;
    NoteFigures figures;
    figures.freight = typed;
    figures.writeTo(row, NoteFigures::outgoingColumns());
    // The freight goes to VALOR_FRETE among the outgoing columns, and writeTo leaves out a NULL
    // figure's column altogether.
    EXPECT_EQ(row.find("VALOR_FRETE") != nullptr, !c.expected.isNull()) << c.name << ": a NULL is not written";
  }
}

// The totals of the screen and of the store: the list's part set, the
// typed figures kept, a list without rates leaving the note's own.
TEST(InvoiceAmounts, TheItemsSetTheirPartOfTheFiguresAndTheChargesJoinTheTotal) {
  NoteFigures typed;
  typed.icmsRate = dec("12");
  typed.icmsExempt = dec("3");
  typed.freight = dec("10");
  typed.discount = dec("7");
  // The only row has ICMS rate 0, so the items give no ICMS base and no rate, and the typed 12 is
  // kept.
  const NoteFigures f = withTotals(typed, sumItems({{dec("100"), dec("0"), dec("10")}}, UnreadableRate::CountsAsZero));
  EXPECT_EQ(f.total.shown(), dec("113")) << "10 + 100 + 10 - 7";
  EXPECT_EQ(f.products.shown(), dec("100"));
  EXPECT_EQ(f.ipiTax.shown(), dec("10"));
  EXPECT_EQ(f.icmsBase.shown(), dec("0"));
  EXPECT_EQ(f.icmsRate.shown(), dec("12")) << "no row with an ICMS rate leaves the note's";
  EXPECT_EQ(f.icmsExempt.shown(), dec("3")) << "typed, no part of the totals";
}

TEST(InvoiceAmounts, ABaseSharedByValueAddsUpToTheCentWithTheLastItemTakingTheRest) {
  struct Case {
    const char* whole;
    std::vector<const char*> weights, shares;
  } cases[] = {
      {"90", {"100", "50"}, {"60.00", "30.00"}},
      {"100", {"1", "1", "1"}, {"33.33", "33.33", "33.34"}},
      {"10", {"5", "0"}, {"10.00", "0.00"}},  // the last with a value takes it
      {"10", {"0", "0"}, {"0.00", "10.00"}},  // none has one: the last
  };
  for (const Case& c : cases) {
    std::vector<Decimal> weights, expected;
    for (const char* w : c.weights) weights.push_back(dec(w));
    for (const char* e : c.shares) expected.push_back(dec(e));
    // Each share is the whole in proportion to the weights, rounded to cents, and the last
    // weighted item takes what rounding left over: 100 split three ways gives 33.33 twice and
    // 33.34. With no weights at all, the last item takes the whole.
    EXPECT_EQ(shareByValue(dec(c.whole), weights), expected) << c.whole;
  }
}

TEST(InvoiceAmounts, FiscalCodesFitTheOtherPartysState) {
  const std::optional<std::string> sp = "SP", none;
  struct Case {
    InvoiceDirection direction;
    const char* party;
    std::optional<std::string> informant;
    const char* where;
  } cases[] = {
      {InvoiceDirection::Outgoing, "SP", sp, " where cod_cfop_codigo starting with 5"},
      {InvoiceDirection::Outgoing, "RJ", sp, " where cod_cfop_codigo starting with 6"},
      {InvoiceDirection::Outgoing, "RJ", none, " where cod_cfop_codigo starting with 6"},
      {InvoiceDirection::Outgoing, "EX", sp, " where cod_cfop_codigo starting with 7"},
      {InvoiceDirection::Outgoing, "", sp,
       " where cod_cfop_codigo starting with 5 or cod_cfop_codigo starting with 6"
       " or cod_cfop_codigo starting with 7"},
      {InvoiceDirection::Incoming, "SP", sp, " where cod_cfop_codigo starting with 1"},
      {InvoiceDirection::Incoming, "", std::string(), " where cod_cfop_codigo starting with 1"},
      {InvoiceDirection::Incoming, "MG", sp, " where cod_cfop_codigo starting with 2"},
      {InvoiceDirection::Incoming, "EX", sp, " where cod_cfop_codigo starting with 3"},
      {InvoiceDirection::Incoming, "", sp, ""},
  };
  // Outgoing codes start with 5 for the informant's own state, 6 for another and 7 for EX;
  // incoming codes start with 1, 2 and 3 in the same way. An unknown informant state makes any
  // named party another state. An empty party lists all three outgoing prefixes, but for an
  // incoming note it drops the filter, unless the informant's state is empty as well, which counts
  // as the same state.
  for (const Case& c : cases)
    EXPECT_EQ(cfopStatement(c.direction, c.party, c.informant),
              std::string("select * from cfop_codigo") + c.where + " order by cod_cfop_codigo")
        << c.party;
}

}  // namespace
}  // namespace vexo::fiscal
