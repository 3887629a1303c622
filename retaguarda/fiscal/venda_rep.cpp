/*
 * Builds the sales-by-item report from a VendaPrintout: a title band with the station and memo,
 * column titles, one detail line per sold line, a listing footer and a summary with the total. The
 * printout is copied into a shared pointer so that the lambdas the report keeps for row count,
 * sums and cells stay valid after the caller's printout is gone. The data band sums each line's
 * amount in units under "total", and the summary reads that sum back as a value with three
 * decimals, shown as R$ with two.
 */
#include "retaguarda/fiscal/venda_rep.h"

#include <memory>

#include "retaguarda/fiscal/report_bands.h"
#include "shared/text/format.h"

namespace vexo::fiscal {

using namespace report;

namespace {

// Each column starts two past the previous one's end: 0+34 gives 36, 36+84 gives 122, 122+20 gives
// 144, 144+18 gives 164, ending at 186.
const std::vector<ReportColumn> kColumns = {{"Referência", 0, 34, kLeft},
                                            {"Produto", 36, 84, kLeft},
                                            {"Preço", 122, 20, kRight},
                                            {"Qnt.", 144, 18, kRight},
                                            {"Sub-Total", 164, 22, kRight}};

Band titleBand(const VendaPrintout& p) {
  Band b;
  b.name = "title";
  b.height = 22;
  b.add(label({0, 0, kPortraitWidth, 10}, "Relatório de Vendas (por Itens)")
            .withFont({.family = "Arial Black", .points = 18}));
  b.add(label({0, 11, kPortraitWidth, 6}, p.station).points(12).bold());
  b.add(memo({0, 18, kPortraitWidth, 4.5}, p.memo));
  return b;
}

}  // namespace

Report vendaReport(const VendaPrintout& printout) {
  auto p = std::make_shared<const VendaPrintout>(printout);
  Report r;
  r.caption = "Relatório de Vendas (por Itens)";
  r.title = titleBand(printout);
  r.columnHeader = columnTitles(kColumns);
  r.pageFooter = listingFooter();

  DataBand lines;
  lines.name = "items";
  lines.rows = [p](const Context&) { return int(p->lines.size()); };
  // Sums raw units so no rounding builds up; amounts of 12.500 and 3.250 add to 15750 units, which
  // the summary turns back into 15.750 and prints as "R$ 15.75".
  lines.sums.push_back({"total", [p](const Context& c) { return p->lines[std::size_t(c.row())].amount.units(); }});
  lines.detail = columnLine(kColumns, [p](int row, int column) {
    const SoldLine& l = p->lines[std::size_t(row)];
    // The order of these pointers must match kColumns, since the column index picks the text.
    const QString* texts[] = {&l.reference, &l.product, &l.price, &l.quantity, &l.subtotal};
    return *texts[column];
  });
  r.data.push_back(lines);

  Band summary;
  summary.name = "summary";
  summary.height = 9;
  // The rule starts at 122, the Preço column, so it spans only the price, quantity and subtotal
  // columns above the total.
  summary.add(rule({122, 1, kPortraitWidth - 122, 0.3}));
  summary.add(label({122, 2.5, 40, 5.5}, "Total:").bold().aligned(kRight));
  summary.add(field({162, 2.5, 24, 5.5}, [](const Context& c) {
                return "R$ " + text::formatNumber(Decimal(c.total("total"), 3), u"0.00");
              }).bold().aligned(kRight));
  r.summary = summary;
  return r;
}

}  // namespace vexo::fiscal
