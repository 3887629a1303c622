/*
 * Builds the outgoing-note report from a SaidaNfPrintout. Each note is a master band with its
 * customer, dates, number, form and a cancelled mark. Two detail bands follow it: its item lines
 * under column titles, then its product and note totals. A summary band ends the report with the
 * total of all notes and the period and filter lines. Every band reads the note being printed
 * through the one Notes wrapper that saidaNfReport builds.
 */
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_rep.h"

#include "retaguarda/fiscal/common/report_bands.h"

namespace vexo::fiscal {

using namespace report;

namespace {

// Each column's title, position, width and alignment; itemsBand's texts array picks a cell's text
// by index in this same order.
const std::vector<ReportColumn> kItemColumns = {{"Ref. Prod.", 4, 30, kLeft},
                                                {"Nº Série", 36, 30, kLeft},
                                                {"Produto", 68, 76, kLeft},
                                                {"Qnt.", 146, 16, kRight},
                                                {"Sub-Total", 164, 22, kRight}};

using Notes = MasterRows<NotePrint>;

Band noteBand(const Notes& notes) {
  Band b;
  b.name = "note";
  b.height = 13;
  b.add(rule({0, 0.5, kPortraitWidth, 0.3}));
  addCaptioned(b, {0, 2, 13, 5}, 85, "Cliente:", notes.text(&NotePrint::customer));
  addCaptioned(b, {100, 2, 22, 5}, 32, "Data da Venda:", notes.text(&NotePrint::sold));
  addCaptioned(b, {100, 7, 22, 5}, 32, "Data da Saída:", notes.text(&NotePrint::shipped));
  addCaptioned(b, {0, 7, 17, 5}, 30, "Nº da Nota:", notes.text(&NotePrint::number));
  addCaptioned(b, {48, 7, 26, 5}, 24, "Nº do Formulário:", notes.text(&NotePrint::form));
  // Shown only for a note whose cancelled flag is set; it ends at 156 + 30 = 186, the same edge as
  // the item columns' last one (164 + 22).
  b.add(label({156, 2, 30, 5}, "[CANCELADA]")
            .bold()
            .colored(Qt::red)
            .aligned(kRight)
            .shownWhen(notes.reading([](const NotePrint& n) { return n.cancelled; })));
  return b;
}

DataBand itemsBand(const Notes& notes) {
  // The row count is the current note's items.size(), so each item gives one line and each cell
  // reads that item's field.
  DataBand items =
      columnLines("item", kItemColumns, notes.reading([](const NotePrint& n) { return int(n.items.size()); }),
                  [notes](const Context& c, int column) {
                    const NoteItemLine& l = notes.of(c).items[std::size_t(c.row())];
                    // Kept in kItemColumns' order; a column added there needs its field here too,
                    // since texts[column] indexes this array.
                    const QString* texts[] = {&l.reference, &l.serial, &l.product, &l.quantity, &l.subtotal};
                    return *texts[column];
                  });
  Band heads = columnTitles(kItemColumns);
  heads.name = "itemTitles";
  items.header.push_back(heads);
  return items;
}

DataBand totalsBand(const Notes& notes) {
  DataBand totals;
  totals.name = "noteTotals";
  totals.detail.name = "noteTotals";
  totals.detail.height = 7;
  Band& b = totals.detail;
  b.add(label({96, 1, 24, 5}, "Total Produtos:").bold().points(8).aligned(kRight));
  b.add(field({120, 1, 22, 5}, notes.text(&NotePrint::totalProducts)).points(8).aligned(kRight));
  b.add(label({144, 1, 20, 5}, "Total Nota:").bold().points(8).aligned(kRight));
  b.add(field({164, 1, 22, 5}, notes.text(&NotePrint::totalNote)).bold().points(8).aligned(kRight));
  return totals;
}

Band summaryBand(const SaidaNfPrintout& p) {
  Band b;
  b.name = "summary";
  b.height = 16;
  b.add(rule({0, 1, kPortraitWidth, 0.4}));
  b.add(label({112, 3, 40, 6}, "Total das Notas:").bold().aligned(kRight));
  b.add(label({152, 3, 34, 6}, p.total).bold().aligned(kRight));
  // The period and the filters used; the memo grows the band by a line each
  // and is left out when empty.
  QStringList lines = p.memo;
  // A period line, when set, becomes the first line: a period and two filters give three lines.
  if (!p.periodLine.isEmpty()) lines.prepend(p.periodLine);
  // The caption appears only with at least one line, though the memo itself is always added.
  if (!lines.isEmpty()) b.add(label({0, 11, 30, 5}, "Informações:").bold().points(8));
  b.add(memo({30, 11, 156, 4.5}, lines).points(8));
  return b;
}

}  // namespace

Report saidaNfReport(const SaidaNfPrintout& printout) {
  const Notes notes(printout.notes);
  // One master per printed note, each followed by its items and then its totals, in the order the
  // details list them.
  return masterDetailReport({.caption = "Relatório :: Saída de Nota Fiscal",
                             .title = listingTitle("Listagem de Saída de Nota Fiscal", printout.station, 19),
                             .masters = notes.counted(),
                             .master = noteBand(notes),
                             .details = {itemsBand(notes), totalsBand(notes)},
                             .summary = summaryBand(printout)});
}

}  // namespace vexo::fiscal
