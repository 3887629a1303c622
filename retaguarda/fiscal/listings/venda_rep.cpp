/*
 * Lays out the sales printout. A title band carries the station and the memo, five columns are
 * read from a shared copy of the printout lines, and a "total" sum of each line's amount feeds the
 * summary field.
 */
#include "retaguarda/fiscal/listings/venda_rep.h"

#include <memory>

#include "retaguarda/fiscal/common/report_bands.h"
#include "base/text/format.h"

namespace vexo::fiscal {

using namespace report;

namespace {

// Each column has its caption, x offset, width and alignment. The price column's offset of 122 is
// also where the summary's "Total:" label starts.
const std::vector<ReportColumn> kColumns = {{"Referência", 0, 34, kLeft},
                                            {"Produto", 36, 84, kLeft},
                                            {"Preço", 122, 20, kRight},
                                            {"Qnt.", 144, 18, kRight},
                                            {"Sub-Total", 164, 22, kRight}};

Band titleBand(const VendaPrintout& p) {
  Band b = listingTitle("Relatório de Vendas (por Itens)", p.station, 22);
  b.add(memo({0, 18, kPortraitWidth, 4.5}, p.memo));
  return b;
}

}  // namespace

Report vendaReport(const VendaPrintout& printout) {
  // The lambdas hold this shared copy, so the report does not depend on the caller's printout
  // living on.
  auto p = std::make_shared<const VendaPrintout>(printout);
  Report r = listingReport("Relatório de Vendas (por Itens)", titleBand(printout), kColumns, "items",
                           int(p->lines.size()), [p](int row, int column) {
                             const SoldLine& l = p->lines[std::size_t(row)];
                             // This order must match kColumns.
                             const QString* texts[] = {&l.reference, &l.product, &l.price, &l.quantity, &l.subtotal};
                             return *texts[column];
                           });
  // Each amount has three places, so the summed units mean thousandths: two lines of 10500 give
  // 21000, which Decimal(…, 3) turns back into 21.000 and the summary prints with two places.
  r.data[0].sums.push_back({"total", [p](const Context& c) { return p->lines[std::size_t(c.row())].amount.units(); }});
  r.summary = totalSummary(122, label({122, 2.5, 40, 5.5}, "Total:"), field({162, 2.5, 24, 5.5}, [](const Context& c) {
                             return "R$ " + text::formatNumber(Decimal(c.total("total"), 3), u"0.00");
                           }));
  return r;
}

}  // namespace vexo::fiscal
