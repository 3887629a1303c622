/*
 * Prints one inventory in two steps. readInventory copies the header and items from the database
 * into already formatted strings plus one decimal total per item, and inventoryReport lays that
 * copy out as bands on a landscape page kWidth units wide. kColumns drives both the header
 * captions and the detail fields, so a new column needs one entry with position, width, member and
 * alignment. The data band sums the items' totals, and the summary prints that sum.
 */
#include "retaguarda/fiscal/inventory/inventario_rep.h"

#include <memory>

#include "retaguarda/fiscal/inventory/possession.h"
#include "shared/config/maker.h"
#include "shared/data/dataset_model.h"
#include "base/text/format.h"

namespace vexo::fiscal {
namespace {

using namespace report;

constexpr double kWidth = 273;  // A4 landscape inside the margins
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const QColor kShade(0xe9, 0xee, 0xf4);

// x and width are in the same units as kWidth; member selects the InventoryLine string that the
// detail prints.
struct Column {
  const char* title;
  double x, width;
  QString InventoryLine::*member;
  Qt::Alignment align;
};
// Columns mostly leave a gap of one unit. Referência spans 0 to 30 and Produto starts at 31, and
// UF ends at 264 + 9 = 273, which is kWidth.
const Column kColumns[] = {
    {"Referência", 0, 30, &InventoryLine::reference, Qt::AlignLeft | Qt::AlignVCenter},
    {"Produto", 31, 56, &InventoryLine::product, Qt::AlignLeft | Qt::AlignVCenter},
    {"Quantidade", 88, 25, &InventoryLine::quantity, kRight},
    {"Valor Unitário", 114, 26, &InventoryLine::unitValue, kRight},
    {"Sub Total", 141, 27, &InventoryLine::total, kRight},
    {"Posse", 170, 28, &InventoryLine::possession, Qt::AlignLeft | Qt::AlignVCenter},
    {"CNPJ", 199, 33, &InventoryLine::cnpj, Qt::AlignLeft | Qt::AlignVCenter},
    {"Insc. Estadual", 233, 30, &InventoryLine::stateRegistration, Qt::AlignLeft | Qt::AlignVCenter},
    {"UF", 264, 9, &InventoryLine::state, Qt::AlignCenter},
};

QString text(const db::Row& row, const char* column, const QString& format = {}) {
  return data::displayText(row[column], format);
}

// Height 24 holds the 8-high heading, the two 5.5-high lines at 10 and 16, and the rule at 23.
Band titleBand(const InventoryPrintout& p) {
  Band b;
  b.name = "title";
  b.height = 24;
  b.add(label({0, 0, 40, 8}, "Inventário:").points(14).bold());
  b.add(label({40, 0, kWidth - 40, 8}, p.station).points(14).bold());
  b.add(label({0, 10, 28, 5.5}, "Responsável :").bold());
  b.add(label({28, 10, 120, 5.5}, p.responsible));
  b.add(label({0, 16, 28, 5.5}, "Data Registro:").bold());
  b.add(label({28, 16, 120, 5.5}, p.registered));
  b.add(rule({0, 23, kWidth, 0.5}));
  return b;
}

// The shaded box sits behind the bold captions at y 6, just below "Itens:".
Band columnHeader() {
  Band b;
  b.name = "columnHeader";
  b.height = 12;
  b.add(label({0, 0, 30, 5.5}, "Itens:").bold());
  b.add(box({0, 6, kWidth, 5.5}).filled(kShade).frame(0));
  for (const Column& c : kColumns)
    b.add(label({c.x, 6, c.width, 5.5}, QString::fromUtf8(c.title)).bold().aligned(c.align));
  return b;
}

// Page number on the left, maker name and site in the centre, date on the right.
Band pageFooter() {
  Band b;
  b.name = "pageFooter";
  b.height = 9;
  b.add(rule({0, 1, kWidth, 0.2}));
  b.add(systemField({0, 3, 40, 5}, SystemValue::PageNumber, "Página %1").points(8));
  b.add(label({60, 3, 153, 5}, "Vexo-Posto :: " + maker::kName + " - " + maker::kSite)
            .points(8)
            .aligned(Qt::AlignCenter));
  b.add(systemField({kWidth - 40, 3, 40, 5}, SystemValue::Date).points(8).aligned(kRight));
  return b;
}

}  // namespace

// If the inventory row is missing, responsible and date stay empty. The LEFT JOIN keeps an
// inventory that has no responsible person, which gives an empty name.
InventoryPrintout readInventory(db::Transaction& t, const db::Value& inventory, const QString& station) {
  InventoryPrintout p;
  p.station = station;
  const auto heads = t.select(
      "select SETORUSER.NOME RESPONSAVEL, INVENTARIO.DATAHORA from INVENTARIO\n"
      "LEFT OUTER JOIN SETORUSER ON(INVENTARIO.COD_RESPONSAVEL = SETORUSER.COD_SETORUSER)\n"
      "where INVENTARIO.COD_INVENTARIO = :COD_INVENTARIO",
      {{"COD_INVENTARIO", inventory}});
  if (!heads.empty()) {
    p.responsible = text(heads[0], "RESPONSAVEL");
    p.registered = text(heads[0], "DATAHORA", "dd/mm/yyyy");
  }
  // The station's own goods (possession 1) are stored without a possessor,
  // as the tax file wants them; the printout names the station as registered.
  const auto informant = t.selectOne("select first 1 CGC, INSC_EST, UF from SINTEGRA_INFO order by COD_SINTEGRA_INFO");
  for (const db::Row& r : t.select("select * from INVENTARIO_ITENS\nwhere COD_INVENTARIO  =  :COD_INVENTARIO\n"
                                   "order by COD_INVENTARIO_ITENS DESC",
                                   {{"COD_INVENTARIO", inventory}})) {
    const db::Value total = r["VALOR_PRODUTO"];
    const QString possession = text(r, "COD_POSSE");
    // An item counts as the station's own only when its possession text is exactly "1" and a
    // SINTEGRA_INFO row exists; otherwise the item's stored possessor numbers print.
    const bool own = possession == "1" && informant;
    // A null total counts as 0, and every total is rescaled to three decimals so the summed units
    // share one scale.
    p.items.push_back({text(r, "COD_PRODUTOS"), text(r, "PRODUTO"), text(r, "QUANTIDADE", ",0.000"),
                       text(r, "VALOR_UNITARIO", ",0.00"), text(r, "VALOR_PRODUTO", ",0.00"),
                       possessionName(possession), own ? text(*informant, "CGC") : text(r, "CNPJ_POSSUIDOR"),
                       own ? text(*informant, "INSC_EST") : text(r, "IE_EST_POSSUIDOR"), text(r, "UF_POSSUIDOR"),
                       total.isNull() ? Decimal(0, 3) : total.toDecimal().rescaled(3)});
  }
  return p;
}

report::Report inventoryReport(const InventoryPrintout& printout) {
  // The shared const copy is captured by the row, sum and field lambdas, so the report does not
  // depend on the caller's printout staying alive.
  auto p = std::make_shared<const InventoryPrintout>(printout);
  Report r;
  r.caption = "Relatório :: Inventário";
  r.page.orientation = QPageLayout::Landscape;
  r.title = titleBand(printout);
  r.columnHeader = columnHeader();
  r.pageFooter = pageFooter();
  r.pageFooterOnLastPage = true;

  DataBand items;
  items.name = "items";
  items.rows = [p](const Context&) { return int(p->items.size()); };
  // Sums units at three decimals; the summary turns them back into a Decimal of scale 3. For
  // example, 1.500 and 2.250 give 3750, which prints as 3.75.
  items.sums.push_back({"total", [p](const Context& c) { return p->items[std::size_t(c.row())].totalValue.units(); }});
  Band detail;
  detail.name = "detail";
  detail.height = 5;
  for (const Column& column : kColumns) {
    // The pointer-to-member is copied out so each lambda captures it by value, not the loop
    // variable.
    auto member = column.member;
    detail.add(field({column.x, 0, column.width, 5},
                     [p, member](const Context& c) { return p->items[std::size_t(c.row())].*member; })
                   .aligned(column.align)
                   .points(8));
  }
  items.detail = detail;
  r.data.push_back(items);

  Band summary;
  summary.name = "summary";
  summary.height = 9;
  // The "Total:" label sits in the Valor Unitário column and the amount in the Sub Total column,
  // matching kColumns; the rule runs from 134 to the right edge.
  summary.add(rule({134, 1, kWidth - 134, 0.3}));
  summary.add(label({114, 2.5, 26, 5.5}, "Total:").bold().aligned(kRight));
  summary.add(field({141, 2.5, 27, 5.5},
                    [](const Context& c) { return text::formatNumber(Decimal(c.total("total"), 3), u"###,##0.00"); })
                  .bold()
                  .aligned(kRight));
  r.summary = summary;
  return r;
}

}  // namespace vexo::fiscal
