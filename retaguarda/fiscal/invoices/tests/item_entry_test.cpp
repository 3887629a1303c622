// The invoice item entry on its own, in a bare widget over a real station
// database, driven by keys as the operator types: items in a row, a repeated
// product merged into its row, a row removed by quantity 0, the name search
// after its typing pause, refusals with their boxes; once as the outgoing
// note has it (over NoteItemList), once as the incoming one (IncomingItems).
#include "retaguarda/fiscal/invoices/item_entry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include "retaguarda/fiscal/invoices/incoming/entrada_nf_itens.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_itens.h"
#include "retaguarda/fiscal/tests/inventory_fixture.h"
#include "shared/testing/wait_for.h"

namespace vexo::fiscal::testing {
namespace {

using ui::Answer;

Decimal dec(const char* text) { return *Decimal::parse(text); }

class ItemEntryTest : public InventoryTest {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    oil = addStock("7891", "OLEO 20W50", "100", "10", "25.5");
    filter = addStock("7892", "FILTRO DE AR", "50", "20", "40");
    pump = addStock("200", "BOMBA DAGUA", "10", "1", "300");
    exec("update PRODUTOS set ALIQUOTA_IPI = 10, OBS = 'Produto perigoso' where COD_PRODUTOS = :P", {{"P", oil}});
    exec("update PRODUTOS set ENABLE_NUMSERIE = 1, CL_FIS = '8413' where COD_PRODUTOS = :P", {{"P", pump}});
  }

  // The entry in a widget of its own, as the window would place it.
  ItemEntry* entryOver(EntryItemList& items, const ItemEntryOptions& options) {
    host = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(host.get());
    hooks.charges = [this] { return charges; };
    hooks.joined = [this](const EnteredItem& item, int row, bool merged) {
      joined << QString("%1 %2 %3").arg(item.reference).arg(row).arg(merged ? "merged" : "new");
    };
    hooks.serialTried = [this](const EnteredItem& item) { serialTried << item.reference; };
    auto* entry = new ItemEntry(options, dm, items, host.get(), hooks);
    if (options.addButton) {
      column->addWidget(outgoingEntryPage(entry->widgets(), host.get()));
    } else {
      column->addWidget(incomingEntryLine(entry->widgets(), host.get()));
      column->addWidget(incomingValueRow(entry->widgets(), host.get()));
    }
    column->addStretch();
    host->resize(900, 320);
    host->show();
    QApplication::setActiveWindow(host.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
    entry->setEditable(true);
    return entry;
  }
  static void type(QWidget* box, const QString& text) {
    box->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
    QTest::keyClicks(box, text);
  }
  static void enter(QWidget* box) { QTest::keyClick(box, Qt::Key_Return); }
  // A reference found by Enter, its quantity typed.
  static void find(ItemEntry* entry, const QString& reference, const QString& quantity) {
    const ItemEntryWidgets& w = entry->widgets();
    type(w.reference, reference);
    enter(w.reference);
    ASSERT_EQ(QApplication::focusWidget(), w.quantity) << reference.toStdString();
    type(w.quantity, quantity);
  }
  // Enter from the quantity down to "Valor IPI:", whose Enter adds.
  static void enterThrough(ItemEntry* entry) {
    const ItemEntryWidgets& w = entry->widgets();
    for (int steps = 0; QApplication::focusWidget() != w.ipiValue && steps < 10; ++steps)
      enter(QApplication::focusWidget());
    ASSERT_EQ(QApplication::focusWidget(), w.ipiValue);
    enter(w.ipiValue);
  }

  qint64 oil = 0, filter = 0, pump = 0;
  std::unique_ptr<QWidget> host;
  ItemEntry::Hooks hooks;
  Decimal charges;
  QStringList joined, serialTried;
};

TEST_F(ItemEntryTest, TheOutgoingEntryTakesItemsInARowMergesARepeatedOneAndRemovesByQuantityZero) {
  NoteItemList items;
  ItemEntry* entry = entryOver(items, ItemEntryOptions::outgoing());
  const ItemEntryWidgets& w = entry->widgets();

  find(entry, "7891", "2");
  EXPECT_EQ(w.name->text(), "OLEO 20W50");
  EXPECT_EQ(w.price->text(), "25,500") << "the sale price offered";
  enterThrough(entry);
  find(entry, "7892", "1");
  w.add->click();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items.at(0).reference, "7892") << "newest on top";
  EXPECT_EQ(items.at(1).subtotal, dec("51.00"));
  EXPECT_EQ(items.at(1).ipiValue, dec("5.10"));
  EXPECT_EQ(w.reference->text(), "") << "the entry is emptied for the next item";
  EXPECT_EQ(QApplication::focusWidget(), w.reference);

  // The oil again: Enter in the quantity adds it to its row, at the row's price.
  find(entry, "7891", "1,5");
  enter(w.quantity);
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items.at(1).quantity, dec("3.50"));
  EXPECT_EQ(items.at(1).subtotal, dec("89.25")) << "3,5 x 25,50";
  EXPECT_EQ(items.at(1).ipiValue, dec("8.93")) << "5,10 + 10 % of 1,5 x 25,50";
  EXPECT_EQ(joined, (QStringList{"7891 0 new", "7892 0 new", "7891 1 merged"}));
  EXPECT_EQ(items.at(1).amounts().quantity, dec("3.5"));

  // Quantity 0 on a listed reference offers its removal; No keeps it.
  prompt.answers = {Answer::No};
  find(entry, "7892", "0");
  enter(w.quantity);
  EXPECT_EQ(boxTexts().back(), "Deseja Realmente excluir esse Produto  (Ref. 7892) da sua Lista?");
  EXPECT_EQ(items.size(), 2);
  prompt.answers = {Answer::Yes};
  enter(w.quantity);
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items.at(0).reference, "7891");
  EXPECT_TRUE(serialTried.isEmpty());
}

TEST_F(ItemEntryTest, TheIncomingEntryTypesTheCostAndTheDiscountAndHandsSerialGoodsOn) {
  IncomingItems items;
  ItemEntry* entry = entryOver(items, ItemEntryOptions::incoming());
  const ItemEntryWidgets& w = entry->widgets();
  EXPECT_FALSE(w.quantity->isEnabled()) << "no product yet";

  find(entry, "7891", "4");
  EXPECT_TRUE(w.quantity->isEnabled());
  EXPECT_EQ(w.price->value(), Decimal()) << "the cost is typed";
  type(w.price, "2,345678");
  type(w.discount, "10");
  EXPECT_EQ(w.subtotal->text(), "8,44") << "4 x 2,345678 less 10 %";
  enterThrough(entry);
  ASSERT_EQ(items.rows().size(), 1u);
  EXPECT_EQ(items.rows()[0].subtotal, dec("8.44"));
  EXPECT_EQ(items.rows()[0].unitPrice, dec("2.345678"));
  EXPECT_EQ(items.rows()[0].discountAmount, dec("0.94")) << "10 % of 9,382712";
  EXPECT_EQ(items.rows()[0].ipiValue, dec("0.84")) << "10 % of 8,444";

  // Twice more: the row grows at its own cost and discount.
  find(entry, "7891", "1");
  type(w.price, "99");
  enter(w.quantity);
  ASSERT_EQ(items.rows().size(), 1u);
  EXPECT_EQ(items.rows()[0].quantity, dec("5"));
  EXPECT_EQ(items.rows()[0].subtotal, dec("10.55")) << "8,44 + 1 x 2,345678 less 10 %";
  EXPECT_EQ(items.rows()[0].state, ItemState::Changed);

  // A serial-numbered product: the entry keeps it for the window's units.
  find(entry, "200", "2");
  EXPECT_TRUE(w.serial->isChecked());
  EXPECT_EQ(w.classification->text(), "8413");
  type(w.price, "150");
  enterThrough(entry);
  ASSERT_EQ(items.rows().size(), 2u);
  EXPECT_TRUE(items.rows()[0].serial);
  EXPECT_EQ(serialTried, QStringList{"200"});
  EXPECT_EQ(w.reference->text(), "200") << "kept for the units";
  EXPECT_EQ(entry->productKey(), pump);
}

// A name typed and left: after the pause the pop-up lists what matches;
// Down and Enter take one.
TEST_F(ItemEntryTest, TheNameIsSearchedAfterTheTypingPause) {
  NoteItemList items;
  ItemEntry* entry = entryOver(items, ItemEntryOptions::outgoing());
  const ItemEntryWidgets& w = entry->widgets();
  type(w.name, "L");
  EXPECT_TRUE(entry->searchTimer()->isActive());
  EXPECT_FALSE(w.found->isVisible()) << "not while typing";
  ASSERT_TRUE(vexo::testing::waitFor([&] { return w.found->isVisible(); })) << "after the pause";
  EXPECT_EQ(w.foundGrid->model()->rowCount(), 2) << "FILTRO DE AR, OLEO 20W50";
  if (const QString out = qEnvironmentVariable("VEXO_SCREENSHOT_DIR"); !out.isEmpty())
    host->grab().save(out + "/item-entry-busca.png");
  QTest::keyClick(w.name, Qt::Key_Down);
  ASSERT_EQ(QApplication::focusWidget(), w.foundGrid);
  QTest::keyClick(w.foundGrid, Qt::Key_Down);
  enter(w.foundGrid);
  EXPECT_FALSE(w.found->isVisible());
  EXPECT_EQ(w.name->text(), "OLEO 20W50");
  EXPECT_EQ(w.reference->text(), "7891");
  EXPECT_EQ(entry->productKey(), oil);
  EXPECT_EQ(QApplication::focusWidget(), w.quantity);

  // A name that matches one product takes it at Enter; none says so.
  type(w.name, "FILTRO");
  enter(w.name);
  EXPECT_EQ(entry->productKey(), filter);
  type(w.name, "NADA");
  enter(w.name);
  EXPECT_EQ(boxTexts().back(), "Produto não Cadastrado.");
  EXPECT_EQ(w.name->text(), "");
  EXPECT_EQ(entry->productKey(), 0);
}

// Both notes open at once: each window's pop-up lists its own search.
TEST_F(ItemEntryTest, EachEntryKeepsItsOwnSearch) {
  NoteItemList outgoingItems;
  IncomingItems incomingItems;
  ItemEntry* incoming = entryOver(incomingItems, ItemEntryOptions::incoming());
  std::unique_ptr<QWidget> incomingHost = std::move(host);
  ItemEntry* outgoing = entryOver(outgoingItems, ItemEntryOptions::outgoing());
  type(incoming->widgets().name, "BOMBA");
  enter(incoming->widgets().name);
  type(outgoing->widgets().name, "L");
  enter(outgoing->widgets().name);
  ASSERT_EQ(outgoing->widgets().foundGrid->model()->rowCount(), 2);
  EXPECT_EQ(incoming->productKey(), pump);
  EXPECT_EQ(incoming->widgets().name->text(), "BOMBA DAGUA");
  EXPECT_NE(incoming->searchQuery(), outgoing->searchQuery());
}

TEST_F(ItemEntryTest, AReferenceNoProductHasIsRefusedAsEachNoteSaysIt) {
  const struct {
    ItemEntryOptions options;
    const char* box;
  } cases[] = {{ItemEntryOptions::outgoing(), "\nReferência não cadastrada."},
               {ItemEntryOptions::incoming(), "NADA\nReferência não cadastrada."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.itemTable.toStdString());
    NoteItemList items;
    ItemEntry* entry = entryOver(items, c.options);
    type(entry->widgets().reference, "NADA");
    enter(entry->widgets().reference);
    EXPECT_EQ(boxTexts().back(), c.box);
    EXPECT_EQ(entry->widgets().reference->text(), "");
    host.reset();
  }
}

// Quantity 99999999999 x price 99999999 overflows: the price's last key is
// refused with a box. A note near its limit refuses the item that would pass it.
TEST_F(ItemEntryTest, AmountsTheNoteCannotHoldAreRefusedWithABox) {
  NoteItemList items;
  ItemEntry* entry = entryOver(items, ItemEntryOptions::outgoing());
  const ItemEntryWidgets& w = entry->widgets();
  find(entry, "7892", "99999999999");
  EXPECT_TRUE(prompt.boxes.empty()) << "99999999999 x 40 fits";
  type(w.price, "99999999");
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_TRUE(prompt.boxes.back().text.contains("grande demais"));
  EXPECT_EQ(w.price->text(), "99");
  EXPECT_EQ(w.subtotal->value(), Decimal::fromInt(9'899'999'999'901)) << "99999999999 x 99";
  w.add->click();
  ASSERT_EQ(items.size(), 1);

  // Charges that leave the note less room than the next item takes.
  prompt.boxes.clear();
  charges = Decimal::fromInt(990'100'000'000'090);
  find(entry, "7891", "1");
  w.add->click();
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.back().title, "Atenção!");
  EXPECT_EQ(items.size(), 1) << "the note as it was";
  EXPECT_EQ(w.reference->text(), "7891") << "the entry kept for mending";
  EXPECT_EQ(QApplication::focusWidget(), w.quantity);
}

}  // namespace
}  // namespace vexo::fiscal::testing
