/*
 * Builds the incoming-note listing as a master/detail report. Each note gets a band with its
 * captions, its amounts and the item column titles. Under the note come its item lines, each
 * followed by a nested band with that item's serial numbers and a per-note total footer, and a
 * final summary gives the notes' total and the information memo. Every band reads the printout
 * through one Notes wrapper. The Context row levels pick the item (level 1) and the serial (level
 * 2) under the current note.
 */
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_rep.h"

#include "retaguarda/fiscal/common/report_bands.h"

namespace vexo::fiscal {

using namespace report;

namespace {

using Notes = MasterRows<IncomingNoteBand>;

// Each entry is a title, an x, a width and an alignment. The same list gives both the titles drawn
// at the foot of the note band and the cells of each item line, so the two stay lined up.
const std::vector<ReportColumn> kItemColumns = {{"Referência", 0, 28, kLeft},    {"Produto", 30, 72, kLeft},
                                                {"Quantidade", 104, 20, kRight}, {"Preço", 126, 20, kRight},
                                                {"Desconto", 148, 18, kRight},   {"Sub-Total", 168, 18, kRight}};
// The serial columns start at 34, indented under the item columns rather than at the page's left
// edge.
const std::vector<ReportColumn> kSerialColumns = {{"Nº Série", 34, 50, kLeft}, {"Garantia Fabricante", 86, 40, kLeft}};

constexpr double kLine = 5;
constexpr double kCaption = 24;  // width of a caption before its value
// The right-hand amounts column: the caption runs from 134 to 160 (26 wide) and the value from 160
// to the page width.
constexpr double kRightCaption = 134, kRightValue = 160;

// A caption and the note's value beside it, Width in all.
void captioned(Band& b, double x, double y, double width, const QString& caption, QString IncomingNoteBand::*value,
               const Notes& notes) {
  // The caption always takes kCaption and the value gets what is left; e.g. "Fornecedor:" with
  // width 120 leaves 96 for the supplier's name.
  addCaptioned(b, {x, y, kCaption, kLine}, width - kCaption, caption, notes.text(value));
}

// An amount on the right-hand column.
void amount(Band& b, double y, const QString& caption, QString IncomingNoteBand::*value, const Notes& notes,
            bool bold = false) {
  // Captions are bold, and the value is bold only for the note's total.
  b.add(label({kRightCaption, y, kRightValue - kRightCaption, kLine}, caption).bold().points(8).aligned(kRight));
  b.add(field({kRightValue, y, kPortraitWidth - kRightValue, kLine}, notes.text(value))
            .points(8)
            .bold(bold)
            .aligned(kRight));
}

// Band height 36: caption rows sit 5 apart (y 2 to 17), amount rows sit 5 apart from 4.5 to 24.5,
// and the item column titles are moved to y 30 to close the band.
Band noteBand(const Notes& notes) {
  Band b;
  b.name = "note";
  b.height = 36;
  b.add(rule({0, 0.5, kPortraitWidth, 0.3}));
  // The cancelled mark starts 10 left of the value column and is shown only for notes whose
  // cancelled flag is set.
  b.add(label({kRightValue - 10, 1.5, kPortraitWidth - kRightValue + 10, 4.5}, "[CANCELADA]")
            .points(9)
            .bold()
            .colored(Qt::red)
            .aligned(kRight)
            .shownWhen(notes.reading([](const IncomingNoteBand& n) { return n.cancelled; })));
  captioned(b, 0, 2, 120, "Fornecedor:", &IncomingNoteBand::supplier, notes);
  captioned(b, 0, 7, 62, "C.N.P.J./CPF:", &IncomingNoteBand::document, notes);
  captioned(b, 64, 7, 66, "Insc. Estadual:", &IncomingNoteBand::stateRegistration, notes);
  captioned(b, 0, 12, 44, "Nº Nota:", &IncomingNoteBand::number, notes);
  captioned(b, 46, 12, 50, "Nº Formulário:", &IncomingNoteBand::form, notes);
  captioned(b, 98, 12, 34, "CFOP:", &IncomingNoteBand::cfop, notes);
  captioned(b, 0, 17, 50, "Data Emissão:", &IncomingNoteBand::emitted, notes);
  captioned(b, 64, 17, 50, "Data Entrada:", &IncomingNoteBand::entered, notes);
  amount(b, 4.5, "Valor Produtos:", &IncomingNoteBand::products, notes);
  amount(b, 9.5, "Valor Seguro:", &IncomingNoteBand::insurance, notes);
  amount(b, 14.5, "Valor Frete:", &IncomingNoteBand::freight, notes);
  amount(b, 19.5, "Outros Valores:", &IncomingNoteBand::others, notes);
  amount(b, 24.5, "Valor da Nota:", &IncomingNoteBand::total, notes, true);
  Band heads = columnTitles(kItemColumns);
  // Each element is a copy, so moving it down 30 leaves the titles band itself untouched.
  for (Element e : heads.elements) {
    e.rect.translate(0, 30);
    b.add(e);
  }
  return b;
}

// Picks the item at row level 1 within the note that the context is on; the serial band reads the
// same item and adds its own level-2 index.
const IncomingItemLine& itemOf(const Notes& notes, const Context& c) {
  return notes.of(c).items[std::size_t(c.row(1))];
}

DataBand serialsBand(const Notes& notes) {
  DataBand serials;
  serials.name = "serials";
  // One serial line per unit of the current item; an item with no serials gets no lines.
  serials.rows = [notes](const Context& c) { return int(itemOf(notes, c).serials.size()); };
  Band heading;
  heading.name = "serialHeading";
  heading.height = kLine;
  for (const ReportColumn& column : kSerialColumns)
    heading.add(label({column.x, 0, column.width, kLine}, column.title).bold().italic().points(7.5));
  serials.header.push_back(heading);
  serials.detail.name = "serial";
  serials.detail.height = 4.5;
  for (int i = 0; i < int(kSerialColumns.size()); ++i) {
    const ReportColumn& column = kSerialColumns[std::size_t(i)];
    // i is captured by value: column 0 prints the number and column 1 the maker warranty, in the
    // order of kSerialColumns.
    serials.detail.add(field({column.x, 0, column.width, 4.5}, [notes, i](const Context& c) {
                         const IncomingSerialLine& s = itemOf(notes, c).serials[std::size_t(c.row(2))];
                         return i == 0 ? s.number : s.makerWarranty;
                       }).points(7.5));
  }
  return serials;
}

DataBand itemsBand(const Notes& notes) {
  // The row count is the current note's item count. The cell lambda lists the item's texts in the
  // order of kItemColumns, so a column index picks the matching text.
  DataBand items = columnLines(
      "item", kItemColumns, notes.reading([](const IncomingNoteBand& n) { return int(n.items.size()); }),
      [notes](const Context& c, int column) {
        const IncomingItemLine& l = itemOf(notes, c);
        const QString* texts[] = {&l.reference, &l.product, &l.quantity, &l.price, &l.discount, &l.subtotal};
        return *texts[column];
      });
  // As a child, the serial band prints right under each item line.
  items.children.push_back(serialsBand(notes));
  // The note footer repeats the note's products value, not its full total.
  Band total = totalSummary(
      126, label({126, 2, 34, kLine}, "Valor Total:").points(8),
      field({kRightValue, 2, kPortraitWidth - kRightValue, kLine}, notes.text(&IncomingNoteBand::products)).points(8));
  total.name = "noteTotal";
  items.footer.push_back(total);
  return items;
}

// The grand total comes ready-formatted in notesTotal. The information memo puts the period line
// first when there is one, then one line per filter.
Band summaryBand(const EntradaNFPrintout& p) {
  Band b = totalSummary(100, label({100, 2.5, 60, 5.5}, "Total das Notas:"),
                        field({kRightValue, 2.5, kPortraitWidth - kRightValue, 5.5},
                              [total = p.notesTotal](const Context&) { return total; }));
  b.height = 18;
  b.add(label({0, 9, 40, 4.5}, "Informações:").points(8).bold());
  QStringList lines;
  if (!p.period.isEmpty()) lines << p.period;
  lines << p.memo;
  b.add(memo({0, 13.5, kPortraitWidth, 4}, lines).points(8));
  return b;
}

}  // namespace

// notes is built once, and each band's lambdas keep their own copy of it through capture by value.
Report entradaNFReport(const EntradaNFPrintout& printout) {
  const Notes notes(printout.notes);
  return masterDetailReport({.caption = "Relatório :: Entrada de Nota Fiscal",
                             .title = listingTitle("Listagem de Entrada de Nota Fiscal", printout.station, 20),
                             .masters = notes.counted(),
                             .master = noteBand(notes),
                             .details = {itemsBand(notes)},
                             .summary = summaryBand(printout)});
}

}  // namespace vexo::fiscal
