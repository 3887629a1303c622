// The inventory printout as a reader sees it: written to PDF and read back
// with pdftotext, from an inventory stored in the database.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db/testing/gtest_qt.h"
#include "platform/report/render.h"
#include "platform/report/testing/caught_reports.h"
#include "platform/report/testing/pdf_text.h"
#include "retaguarda/fiscal/inventory/inventario_cad.h"
#include "retaguarda/fiscal/inventory/inventario_itens_cad.h"
#include "retaguarda/fiscal/inventory/inventario_rep.h"
#include "retaguarda/fiscal/tests/inventory_fixture.h"

namespace vexo::fiscal::testing {
namespace {

using report::testing::hasLine;
using report::testing::Pdf;
using report::testing::pdfOf;

// An alias of the inventory fixture, so these tests get its database and helpers.
class InventoryReportTest : public InventoryTest {};

TEST_F(InventoryReportTest, ImprimirPrintsTheCurrentInventoryOnLandscapePagesWithItsTotal) {
  // The second inventory and its "OUTRO" item must stay out of the printout of the first.
  const qint64 inventory = addInventory("2024-12-31 00:00:00", addResponsible("MARIA SOUZA"));
  const qint64 other = addInventory("2024-01-31 00:00:00");
  addItem(inventory, "7891000100103", "1200", "1234.567");
  addItem(inventory, "7894900011517", "-2", "-4.5", 2);
  // The 60 extra items push the report past one page, so the per-page header and "Página 2" can be
  // checked.
  for (int i = 0; i < 60; ++i) addItem(inventory, "P" + QString::number(i), "1", "10");
  addItem(other, "OUTRO", "1", "999");

  // The report is caught as it is shown while the lambda runs, instead of being displayed.
  const std::optional<report::Report> shown = report::testing::reportShownBy([&] {
    auto* window = open<TInventarioCadFrm>("CadInventarioMnu");
    // Imprimir prints the inventory at the current row, so that row is located first.
    ASSERT_TRUE(window->mainDataset()->locate("COD_INVENTARIO", inventory));
    click(data::Command::Imprimir);
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->caption, "Relatório :: Inventário");

  const Pdf pdf = pdfOf(*shown, "TInventarioRepFrm");
  // pdfinfo reports a landscape A4 page as 842 x 595 points.
  EXPECT_TRUE(pdf.info.contains("842 x 595 pts (A4)")) << "landscape: " << pdf.info.toStdString();
  // The page count is read from pdfinfo's "Pages:" line. A missing line gives 0, which fails the
  // next check.
  const int pages = QRegularExpression("Pages:\\s+(\\d+)").match(pdf.info).captured(1).toInt();
  EXPECT_GE(pages, 2);
  EXPECT_TRUE(hasLine(pdf.text, {"Inventário:", principal->LogoLabel()}));
  EXPECT_TRUE(hasLine(pdf.text, {"Responsável :", "MARIA SOUZA"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Data Registro:", "31/12/2024"}));
  EXPECT_TRUE(hasLine(pdf.text, {"Referência", "Produto", "Quantidade", "Valor Unitário", "Sub Total", "Posse", "CNPJ",
                                 "Insc. Estadual", "UF"}));
  // Quantities print with 3 places and totals with 2, using "." for thousands and "," for
  // decimals: 1200 becomes 1.200,000 and 1234.567 becomes 1.234,57.
  EXPECT_TRUE(hasLine(pdf.text, {"7891000100103", "1.200,000", "1,00", "1.234,57", "1", "SP"}));
  EXPECT_TRUE(hasLine(pdf.text, {"7894900011517", "-2,000", "-4,50", "2"}));
  // The total is summed before it is rounded: 1830.067 prints as 1.830,07.
  EXPECT_TRUE(hasLine(pdf.text, {"Total:", "1.830,07"})) << "1234,567 - 4,5 + 60 × 10";
  EXPECT_FALSE(pdf.text.contains("OUTRO"));
  EXPECT_TRUE(pdf.text.contains("Página 2"));
  EXPECT_EQ(pdf.text.count("Inventário:"), 1) << "the title prints on the first page only";
  EXPECT_EQ(pdf.text.count("Insc. Estadual"), pages) << "the column header on every page";
}

// The station's own goods are stored without a possessor, as the tax file
// wants them: the printout names the possession and the station's CNPJ and
// state registration as registered.
TEST_F(InventoryReportTest, ThePrintoutNamesThePossessionAndTheStationsOwnNumbers) {
  // The SINTEGRA_INFO row supplies the station's CNPJ and state registration, which the printout
  // shows for the station's own goods.
  exec(
      "insert into SINTEGRA_INFO (CGC, INSC_EST, UF, CONTRIBUINTE_IPI, SUBSTITUTO_TRIBUTARIO, ENABLED_SINTEGRA) "
      "values ('11222333000181', '110042490114', 'SP', 0, 0, 1)");
  const qint64 inventory = addInventory("2024-12-31 00:00:00");
  addItem(inventory, "OWN", "1", "10");
  exec("update INVENTARIO_ITENS set CNPJ_POSSUIDOR = '00000000000000' where COD_PRODUTOS = 'OWN'");
  addItem(inventory, "HELD", "1", "20", 3);
  exec("update INVENTARIO_ITENS set CNPJ_POSSUIDOR = '44555666000199' where COD_PRODUTOS = 'HELD'");
  // The inventory is read in a transaction of its own and rendered without any window, straight
  // from readInventory.
  auto t = db::Attachment::connect(database.embedded());
  db::Transaction read(t);
  const Pdf pdf = pdfOf(inventoryReport(readInventory(read, inventory, "Posto Central")), "TInventarioRepFrm-posse");
  // The own-goods item shows the station's registered numbers instead of the possessor number
  // stored on the item.
  EXPECT_TRUE(hasLine(pdf.text, {"OWN", "1 - Próprio", "11222333000181", "110042490114"})) << pdf.text.toStdString();
  EXPECT_TRUE(hasLine(pdf.text, {"HELD", "3 - De terceiros", "44555666000199"}));
  EXPECT_FALSE(pdf.text.contains("00000000000000"));
}

// A plain test with no fixture and no database: the report is built from literal header data and
// an empty item list.
TEST(InventoryReport, AnInventoryWithoutItemsTotalsZero) {
  const Pdf pdf = pdfOf(inventoryReport({"Posto Central", "", "01/01/2025", {}}), "TInventarioRepFrm-empty");
  EXPECT_TRUE(hasLine(pdf.text, {"Total:", "0,00"}));
  EXPECT_TRUE(pdf.text.contains("Página 1"));
}

}  // namespace
}  // namespace vexo::fiscal::testing
