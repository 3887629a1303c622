// The incoming note's working copy: rows newest first in their list values,
// a repeated reference merged with its discount, a removed row taking its
// units, the totals, and the serial units' counts and texts.
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_itens.h"

#include <gtest/gtest.h>

namespace vexo::fiscal {
namespace {

Decimal dec(const char* text) { return *Decimal::parse(text); }

IncomingItem typed(const QString& reference, qint64 product, const char* quantity, const char* price,
                   const char* discount, const char* icms, bool serial = false) {
  IncomingItem i;
  i.reference = reference;
  i.name = "PRODUTO " + reference;
  i.product = product;
  i.quantity = dec(quantity);
  i.unitPrice = dec(price);
  i.discountPercent = dec(discount);
  i.subtotal = itemSubtotal(i.quantity, i.unitPrice, i.discountPercent);
  i.icmsRate = dec(icms);
  i.serial = serial;
  return i;
}

TEST(IncomingItems, ARepeatedReferenceMergesWithItsDiscount) {
  IncomingItems items;
  items.add(typed("A", 1, "2", "10", "10", "18"));
  items.add(typed("B", 2, "1", "5", "0", "0"));
  ASSERT_EQ(items.find("A"), 1) << "newest on top";
  EXPECT_EQ(items.rows()[1].discountAmount, dec("2"));
  EXPECT_EQ(items.rows()[1].state, ItemState::Added);

  items.merge(1, dec("3"));
  const IncomingItem& a = items.rows()[1];
  EXPECT_EQ(a.quantity, dec("5"));
  EXPECT_EQ(a.subtotal, dec("45"));
  EXPECT_EQ(a.discountAmount, dec("5")) << "the second entry's discount joins the first";
  EXPECT_EQ(a.state, ItemState::Changed);
  EXPECT_EQ(itemTexts(a)[12], "2");
  EXPECT_EQ(itemTexts(a)[14], "5,00");

  // Totals: only the row with an ICMS rate above 0 is in the base; the rate is its.
  const NoteTotals totals = items.totals();
  EXPECT_EQ(totals.products, dec("50"));
  EXPECT_EQ(totals.icmsBase, dec("45"));
  EXPECT_EQ(totals.icmsTax, dec("8.1"));
  EXPECT_EQ(totals.icmsRate, dec("18"));
}

TEST(IncomingItems, SerialUnitsFollowTheirRows) {
  IncomingItems items;
  items.add(typed("P", 7, "2", "100", "0", "0", true));
  items.add(typed("Q", 8, "1", "100", "0", "0", true));
  items.addUnit({7, "S1", 0, {}});
  items.addUnit({8, "S1", 0, {}});
  EXPECT_EQ(items.whereIs("S1", 7), NoteSerial::SameProduct);
  EXPECT_EQ(items.whereIs("S1", 9), NoteSerial::OtherProduct);
  EXPECT_EQ(items.whereIs("S2", 7), NoteSerial::Free);
  EXPECT_EQ(items.firstCountMismatch(), 1) << "P has one unit of two";
  items.addUnit({7, "S2", 0, {}});
  EXPECT_EQ(items.firstCountMismatch(), -1);
  EXPECT_EQ(serialLimit(items.rows()[1]), 2);

  items.remove(items.find("P"));
  EXPECT_EQ(items.units().size(), 1u);
  EXPECT_EQ(items.units().front().product, 8) << "the remaining row keeps its units";
  EXPECT_EQ(serialLimitMessage(3),
            "O Quantidade de Itens Cadastrado(s) é inferior a Quantidade de Nº de Série (4,00) que está tentando "
            "Cadastrar.\n\nPor favor Corrija os dados do Produto.");
}

}  // namespace
}  // namespace vexo::fiscal
