#pragma once
// Outgoing notes and island coupons written as the entry window and the
// island write them, on a fresh station database behind the back office.
#include "retaguarda/fiscal/invoices/outgoing/tests/note_rows.h"
#include "retaguarda/fiscal/tests/inventory_fixture.h"

namespace vexo::fiscal::testing {

class SaidaNfTest : public InventoryTest, public NoteRows {
 public:
  SaidaNfTest() : NoteRows(database) {}
  using InventoryTest::addStock;
  using InventoryTest::exec;
  using InventoryTest::stored;
};

}  // namespace vexo::fiscal::testing
