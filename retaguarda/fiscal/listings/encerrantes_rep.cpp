/*
 * Builds the closing-readings listing report from a printout that is already formatted. A title
 * band holds the station and the filter memo. Four columns are filled row by row from the
 * printout's fueling lines, and a summary row holds the total. The cell callback keeps its own
 * shared copy of the printout, so it does not rely on the caller's object staying alive.
 */
#include "retaguarda/fiscal/listings/encerrantes_rep.h"

#include <memory>

#include "retaguarda/fiscal/common/report_bands.h"

namespace vexo::fiscal {

using namespace report;

namespace {

// Each entry is a caption, an x offset, a width and an alignment. Subtotal starts at 154, the x
// that the total label below reuses.
const std::vector<ReportColumn> kColumns = {
    {"Produto", 0, 90, kLeft}, {"Litros", 92, 30, kRight}, {"Preço", 124, 28, kRight}, {"Subtotal", 154, 32, kRight}};

Band titleBand(const EncerrantesPrintout& p) {
  Band b;
  b.name = "title";
  b.height = 20;
  b.add(label({0, 0, kPortraitWidth, 9}, "Listagem de Encerrantes").points(16).bold());
  b.add(label({0, 10, kPortraitWidth, 6}, p.station).points(11).bold());
  // The memo grows the band by a line per filter and is left out when empty.
  b.add(memo({0, 17, kPortraitWidth, 4.5}, p.memo));
  return b;
}

}  // namespace

Report encerrantesReport(const EncerrantesPrintout& printout) {
  auto p = std::make_shared<const EncerrantesPrintout>(printout);
  Report r = listingReport("Listagem de Encerrantes", titleBand(printout), kColumns, "fuelings", int(p->lines.size()),
                           [p](int row, int column) {
                             const FuelingLine& l = p->lines[std::size_t(row)];
                             // This order must match kColumns. Column 0 is the product and column
                             // 3 is the amount. The report only asks for columns 0 to 3.
                             const QString* texts[] = {&l.product, &l.litres, &l.price, &l.money};
                             return *texts[column];
                           });
  // The "Total :" label ends at 152, and the total sits at 154 with width 32, directly under the
  // Subtotal column.
  r.summary = totalSummary(124, label({110, 2.5, 42, 5.5}, "Total :"), label({154, 2.5, 32, 5.5}, printout.total));
  return r;
}

}  // namespace vexo::fiscal
