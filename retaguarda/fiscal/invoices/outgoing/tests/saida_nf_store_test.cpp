// The outgoing note's state changes and delete on a real station database:
// stock moves exactly once per change, a second station's repeat moves
// nothing, and a coupon gives back only what the island took.
#include <gtest/gtest.h>

#include "retaguarda/fiscal/invoices/outgoing/saida_nf_store.h"
#include "retaguarda/fiscal/invoices/outgoing/tests/saida_nf_fixture.h"

namespace vexo::fiscal::testing {
namespace {

class SaidaNfStoreTest : public SaidaNfTest {
 public:
  qint64 oil = 0, filter = 0, note = 0;

  void SetUp() override {
    SaidaNfTest::SetUp();
    oil = addStock("7891", "ÓLEO 20W50", "100", "10");
    filter = addStock("7892", "FILTRO DE AR", "50", "20");
    note = addNote({.number = "000001"});
    addNoteItem(note, oil, "7891", "2.5");
    addNoteItem(note, filter, "7892", "1");
    addNoteItem(note, filter, "7892", "3");
  }
  db::Transaction& tr() { return dm.IBTransaction1(); }
};

TEST_F(SaidaNfStoreTest, CancelAndEnableMoveStockOutAndBackOnce) {
  moveNoteStock(tr(), note, StockMove::Take);  // as the entry window's save left it
  tr().commitRetaining();
  EXPECT_EQ(stock(oil), "97.500");
  EXPECT_EQ(stock(filter), "46.000");

  EXPECT_TRUE(cancelNote(tr(), note));
  EXPECT_EQ(state(note), "S");
  EXPECT_EQ(stock(oil), "100.000");
  EXPECT_EQ(stock(filter), "50.000");
  EXPECT_FALSE(cancelNote(tr(), note)) << "a repeated cancel";
  EXPECT_EQ(stock(oil), "100.000");

  EXPECT_TRUE(enableNote(tr(), note));
  EXPECT_EQ(state(note), "N");
  EXPECT_EQ(stock(oil), "97.500");
  EXPECT_EQ(stock(filter), "46.000");
  EXPECT_FALSE(enableNote(tr(), note)) << "a repeated re-enable";
  EXPECT_EQ(stock(filter), "46.000");
}

// Two stations show the same active note and both cancel it.
TEST_F(SaidaNfStoreTest, SecondStationsCancelMovesNothing) {
  auto other = db::Attachment::connect(database.embedded());
  db::Transaction second(other);
  EXPECT_TRUE(cancelNote(tr(), note));
  EXPECT_FALSE(cancelNote(second, note));
  EXPECT_EQ(stock(oil), "102.500");
  EXPECT_EQ(stock(filter), "54.000");
  EXPECT_FALSE(deleteNote(second, 0)) << "the placeholder row stays";
  EXPECT_EQ(count("PEDIDOS where COD_PEDIDOS = 0"), 1);
}

TEST_F(SaidaNfStoreTest, DeleteGivesBackOnlyWhatTheNoteHolds) {
  struct Case {
    const char* state;
    const char* oilAfter;
  };
  for (const Case& c : {Case{"N", "102.500"}, Case{"S", "100.000"}}) {
    SCOPED_TRACE(c.state);
    exec("update PRODUTOS set EST_ATUAL = 100 where COD_PRODUTOS = :C", {{"C", oil}});
    const qint64 key = addNote({.state = c.state});
    addNoteItem(key, oil, "7891", "2.5");
    EXPECT_TRUE(deleteNote(tr(), key));
    EXPECT_EQ(stock(oil), c.oilAfter);
    EXPECT_EQ(count("PEDIDOS_ITENS where COD_PEDIDOS = " + QString::number(key)), 0);
    EXPECT_FALSE(deleteNote(tr(), key)) << "already gone";
    EXPECT_EQ(stock(oil), c.oilAfter);
  }
}

// The island stores a fuel row with the fuel's number in COD_PRODUTOS and
// NUM_SERIE and the day in REF_PRODUTOS; a shop row with the reference.
TEST_F(SaidaNfStoreTest, CouponDeleteGivesBackShopRowsByReference) {
  const qint64 fuel = addProduct("GC", "GASOLINA COMUM", 1);
  const QString fuelStock = stock(fuel);
  const qint64 coupon = addNote({.model = "2D", .state = "0"});
  addNoteItem(coupon, 1, "16/12/2026", "30", "180", "1");  // key 1 is the oil: must not be credited
  addNoteItem(coupon, oil, "7891", "2");
  addNoteItem(coupon, filter, "7892", "1", "20", "SN-0001");  // a sold serial unit moved no stock
  ASSERT_EQ(oil, 1) << "the fuel row's number must name another product's key";

  EXPECT_FALSE(cancelNote(tr(), coupon)) << "a coupon is neither cancelled nor re-enabled";
  EXPECT_FALSE(enableNote(tr(), coupon));
  EXPECT_TRUE(deleteNote(tr(), coupon));
  EXPECT_EQ(stock(oil), "102.000");
  EXPECT_EQ(stock(filter), "50.000");
  EXPECT_EQ(stock(fuel), fuelStock);
}

// A statement failing inside the unit (the second product's stock would
// overflow its column) leaves the note and the first product as they were.
TEST_F(SaidaNfStoreTest, FailureLeavesNothingHalfDone) {
  const qint64 cancelled = addNote({.state = "S"});
  addNoteItem(cancelled, oil, "7891", "2.5");
  addNoteItem(cancelled, filter, "7892", "1");
  exec("update PRODUTOS set EST_ATUAL = -9223372036854775.000 where COD_PRODUTOS = :C", {{"C", filter}});
  EXPECT_ANY_THROW(enableNote(tr(), cancelled));
  EXPECT_EQ(state(cancelled), "S");
  EXPECT_EQ(stock(oil), "100.000");
  EXPECT_TRUE(tr().isActive());
}

}  // namespace
}  // namespace vexo::fiscal::testing
