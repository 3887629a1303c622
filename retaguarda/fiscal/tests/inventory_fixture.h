/*
 * A test fixture for the inventory windows. It is a StationTest that registers the fiscal windows
 * and writes products, responsible persons, inventories and inventory items straight into the
 * database, then reads item counts and grid columns back. Each add helper inserts one row and
 * returns its key as the table's highest key, so it relies on keys growing. withModal runs an
 * action while a ModalWatch answers the first modal window that comes up.
 */
#pragma once
// The inventory windows offscreen on a fresh station database, with
// products, responsible persons and inventories written as another station
// would write them.
#include <QDateEdit>
#include <QDir>

#include "retaguarda/core/registration/tests/station_fixture.h"
#include "retaguarda/fiscal/invoices/outgoing/tests/note_rows.h"
#include "retaguarda/fiscal/fiscal_windows.h"
#include "shared/search/select_frm.h"
#include "platform/testing/modal_watch.h"

namespace vexo::fiscal::testing {

class InventoryTest : public retaguarda::testing::StationTest {
 public:
  void registerWindows() override { registerFiscalWindows(); }

  // A shop product with its stock, cost and sale prices.
  qint64 addStock(const QString& reference, const QString& name, const char* stock, const char* cost,
                  const char* price = "9.99") {
    return NoteRows(database).addStock(reference, name, stock, cost, price);
  }
  qint64 addResponsible(const QString& name) {
    exec("insert into SETORUSER (NOME) values (:N)", {{"N", name}});
    // The new row's key is read back as the table's maximum, which holds only while nothing else
    // inserts into SETORUSER between the two statements.
    return stored("select max(COD_SETORUSER) from SETORUSER").toInt64();
  }
  qint64 addInventory(const QString& date, const db::Value& responsible = {}, const QString& obs = {}) {
    exec("insert into INVENTARIO (COD_RESPONSAVEL, DATAHORA, OBS) values (:R, :D, :O)",
         {{"R", responsible}, {"D", date}, {"O", obs}});
    return stored("select max(COD_INVENTARIO) from INVENTARIO").toInt64();
  }
  void addItem(qint64 inventory, const QString& reference, const char* quantity, const char* total,
               int possession = 1) {
    // The reference fills both COD_PRODUTOS and PRODUTO, the unit value is fixed at 1 and the
    // holder state at 'SP', so a test gives only quantity, total and possession (1 by default).
    exec(
        "insert into INVENTARIO_ITENS (COD_INVENTARIO, COD_PRODUTOS, PRODUTO, COD_POSSE, QUANTIDADE, "
        "VALOR_UNITARIO, VALOR_PRODUTO, UF_POSSUIDOR) values (:I, :R, :R, :P, :Q, 1, :T, 'SP')",
        {{"I", inventory}, {"R", reference}, {"P", possession}, {"Q", quantity}, {"T", total}});
  }
  qint64 items(qint64 inventory) {
    return stored("select count(*) from INVENTARIO_ITENS where COD_INVENTARIO = :I", {{"I", inventory}}).toInt64();
  }
  QStringList gridColumn(const QTableView* grid, int column) const {
    QStringList out;
    // Takes each row's display data as text, so a test compares what the grid shows rather than
    // the stored values.
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, column).data().toString();
    return out;
  }
  static search::TSelectFrm* picker_cast(QWidget* modal) { return qobject_cast<search::TSelectFrm*>(modal); }
  // Runs Open while a modal window is up and answers it with Answer.
  void withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& answer) {
    bool answered = false;
    vexo::testing::ModalWatch watch([&](QWidget* modal) {
      // Only the first modal gets the answer; any later one the watch sees is left alone, so an
      // answer that raises another dialog does not re-enter.
      if (answered) return;
      answered = true;
      answer(modal);
    });
    open();
    // Stops the watch as soon as Open returns, before the captured locals go out of scope, so
    // modals from later test steps never reach this callback.
    watch.stop();
    EXPECT_TRUE(answered) << "no modal window came up";
  }
};

}  // namespace vexo::fiscal::testing
