#include "retaguarda/fiscal/invoices/outgoing/saida_nf_rep.h"

#include <memory>

#include "retaguarda/fiscal/common/report_bands.h"

namespace vexo::fiscal {

using namespace report;

namespace {

const std::vector<ReportColumn> kItemColumns = {{"Ref. Prod.", 4, 30, kLeft},
                                                {"Nº Série", 36, 30, kLeft},
                                                {"Produto", 68, 76, kLeft},
                                                {"Qnt.", 146, 16, kRight},
                                                {"Sub-Total", 164, 22, kRight}};

using Printout = std::shared_ptr<const SaidaNfPrintout>;

const NotePrint& noteOf(const Printout& p, const Context& c) { return p->notes[std::size_t(c.row(0))]; }

// A caption in bold and its value beside it.
void captioned(Band& b, double x, double y, double captionWidth, double valueWidth, const QString& caption,
               TextFn value) {
  b.add(label({x, y, captionWidth, 5}, caption).bold().points(8));
  b.add(field({x + captionWidth, y, valueWidth, 5}, std::move(value)).points(8));
}

Band titleBand(const SaidaNfPrintout& p) {
  Band b;
  b.name = "title";
  b.height = 19;
  b.add(label({0, 0, kPortraitWidth, 10}, "Listagem de Saída de Nota Fiscal")
            .withFont({.family = "Arial Black", .points = 18}));
  b.add(label({0, 11, kPortraitWidth, 6}, p.station).points(12).bold());
  return b;
}

Band noteBand(const Printout& p) {
  Band b;
  b.name = "note";
  b.height = 13;
  b.add(rule({0, 0.5, kPortraitWidth, 0.3}));
  captioned(b, 0, 2, 13, 85, "Cliente:", [p](const Context& c) { return noteOf(p, c).customer; });
  captioned(b, 100, 2, 22, 32, "Data da Venda:", [p](const Context& c) { return noteOf(p, c).sold; });
  captioned(b, 100, 7, 22, 32, "Data da Saída:", [p](const Context& c) { return noteOf(p, c).shipped; });
  captioned(b, 0, 7, 17, 30, "Nº da Nota:", [p](const Context& c) { return noteOf(p, c).number; });
  captioned(b, 48, 7, 26, 24, "Nº do Formulário:", [p](const Context& c) { return noteOf(p, c).form; });
  b.add(label({156, 2, 30, 5}, "[CANCELADA]")
            .bold()
            .colored(Qt::red)
            .aligned(kRight)
            .shownWhen([p](const Context& c) { return noteOf(p, c).cancelled; }));
  return b;
}

DataBand itemsBand(const Printout& p) {
  DataBand items;
  items.name = "items";
  items.rows = [p](const Context& c) { return int(noteOf(p, c).items.size()); };
  Band heads = columnTitles(kItemColumns);
  heads.name = "itemTitles";
  items.header.push_back(heads);
  // The lines read the note's row as well as their own.
  items.detail.name = "item";
  items.detail.height = 5;
  for (int i = 0; i < int(kItemColumns.size()); ++i) {
    const ReportColumn& col = kItemColumns[std::size_t(i)];
    items.detail.add(field({col.x, 0, col.width, 5}, [p, i](const Context& c) {
                       const NoteItemLine& l = noteOf(p, c).items[std::size_t(c.row())];
                       const QString* texts[] = {&l.reference, &l.serial, &l.product, &l.quantity, &l.subtotal};
                       return *texts[i];
                     })
                         .aligned(col.align)
                         .points(8));
  }
  return items;
}

DataBand totalsBand(const Printout& p) {
  DataBand totals;
  totals.name = "noteTotals";
  totals.detail.name = "noteTotals";
  totals.detail.height = 7;
  Band& b = totals.detail;
  b.add(label({96, 1, 24, 5}, "Total Produtos:").bold().points(8).aligned(kRight));
  b.add(field({120, 1, 22, 5}, [p](const Context& c) { return noteOf(p, c).totalProducts; }).points(8).aligned(kRight));
  b.add(label({144, 1, 20, 5}, "Total Nota:").bold().points(8).aligned(kRight));
  b.add(field({164, 1, 22, 5}, [p](const Context& c) { return noteOf(p, c).totalNote; }).bold().points(8).aligned(kRight));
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
  if (!p.periodLine.isEmpty()) lines.prepend(p.periodLine);
  if (!lines.isEmpty()) b.add(label({0, 11, 30, 5}, "Informações:").bold().points(8));
  b.add(memo({30, 11, 156, 4.5}, lines).points(8));
  return b;
}

}  // namespace

Report saidaNfReport(const SaidaNfPrintout& printout) {
  auto p = std::make_shared<const SaidaNfPrintout>(printout);
  Report r;
  r.caption = "Relatório :: Saída de Nota Fiscal";
  r.title = titleBand(printout);
  r.pageFooter = listingFooter();

  DataBand notes;
  notes.name = "notes";
  notes.rows = [p](const Context&) { return int(p->notes.size()); };
  notes.detail = noteBand(p);
  notes.children.push_back(itemsBand(p));
  notes.children.push_back(totalsBand(p));
  r.data.push_back(notes);
  r.summary = summaryBand(printout);
  return r;
}

}  // namespace vexo::fiscal
