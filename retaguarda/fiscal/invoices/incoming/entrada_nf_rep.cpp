#include "retaguarda/fiscal/invoices/incoming/entrada_nf_rep.h"

#include <memory>

#include "retaguarda/fiscal/common/report_bands.h"

namespace vexo::fiscal {

using namespace report;

namespace {

using Printout = std::shared_ptr<const EntradaNFPrintout>;

const std::vector<ReportColumn> kItemColumns = {{"Referência", 0, 28, kLeft},    {"Produto", 30, 72, kLeft},
                                                {"Quantidade", 104, 20, kRight}, {"Preço", 126, 20, kRight},
                                                {"Desconto", 148, 18, kRight},   {"Sub-Total", 168, 18, kRight}};
const std::vector<ReportColumn> kSerialColumns = {{"Nº Série", 34, 50, kLeft}, {"Garantia Fabricante", 86, 40, kLeft}};

constexpr double kLine = 5;
constexpr double kCaption = 24;  // width of a caption before its value
constexpr double kRightCaption = 134, kRightValue = 160;

Band titleBand(const EntradaNFPrintout& p) {
  Band b;
  b.name = "title";
  b.height = 20;
  b.add(label({0, 0, kPortraitWidth, 10}, "Listagem de Entrada de Nota Fiscal")
            .withFont({.family = "Arial Black", .points = 18}));
  b.add(label({0, 11, kPortraitWidth, 6}, p.station).points(12).bold());
  return b;
}

// A caption and the note's value beside it.
void captioned(Band& b, double x, double y, double width, const QString& caption,
               std::function<QString(const IncomingNoteBand&)> value, const Printout& p) {
  b.add(label({x, y, kCaption, kLine}, caption).bold().points(8));
  b.add(field({x + kCaption, y, width - kCaption, kLine}, [p, value](const Context& c) {
          return value(p->notes[std::size_t(c.row())]);
        }).points(8));
}

// An amount on the right-hand column.
void amount(Band& b, double y, const QString& caption, QString IncomingNoteBand::*value, const Printout& p,
            bool bold = false) {
  b.add(label({kRightCaption, y, kRightValue - kRightCaption, kLine}, caption).bold().points(8).aligned(kRight));
  b.add(field({kRightValue, y, kPortraitWidth - kRightValue, kLine},
              [p, value](const Context& c) { return p->notes[std::size_t(c.row())].*value; })
            .points(8)
            .bold(bold)
            .aligned(kRight));
}

Band noteBand(const Printout& p) {
  Band b;
  b.name = "note";
  b.height = 36;
  b.add(rule({0, 0.5, kPortraitWidth, 0.3}));
  b.add(label({kRightValue - 10, 1.5, kPortraitWidth - kRightValue + 10, 4.5}, "[CANCELADA]")
            .points(9)
            .bold()
            .colored(Qt::red)
            .aligned(kRight)
            .shownWhen([p](const Context& c) { return p->notes[std::size_t(c.row())].cancelled; }));
  captioned(
      b, 0, 2, 120, "Fornecedor:", [](const IncomingNoteBand& n) { return n.supplier; }, p);
  captioned(
      b, 0, 7, 62, "C.N.P.J./CPF:", [](const IncomingNoteBand& n) { return n.document; }, p);
  captioned(
      b, 64, 7, 66, "Insc. Estadual:", [](const IncomingNoteBand& n) { return n.stateRegistration; }, p);
  captioned(
      b, 0, 12, 44, "Nº Nota:", [](const IncomingNoteBand& n) { return n.number; }, p);
  captioned(
      b, 46, 12, 50, "Nº Formulário:", [](const IncomingNoteBand& n) { return n.form; }, p);
  captioned(
      b, 98, 12, 34, "CFOP:", [](const IncomingNoteBand& n) { return n.cfop; }, p);
  captioned(
      b, 0, 17, 50, "Data Emissão:", [](const IncomingNoteBand& n) { return n.emitted; }, p);
  captioned(
      b, 64, 17, 50, "Data Entrada:", [](const IncomingNoteBand& n) { return n.entered; }, p);
  amount(b, 4.5, "Valor Produtos:", &IncomingNoteBand::products, p);
  amount(b, 9.5, "Valor Seguro:", &IncomingNoteBand::insurance, p);
  amount(b, 14.5, "Valor Frete:", &IncomingNoteBand::freight, p);
  amount(b, 19.5, "Outros Valores:", &IncomingNoteBand::others, p);
  amount(b, 24.5, "Valor da Nota:", &IncomingNoteBand::total, p, true);
  Band heads = columnTitles(kItemColumns);
  for (Element e : heads.elements) {
    e.rect.translate(0, 30);
    b.add(e);
  }
  return b;
}

const IncomingItemLine& itemOf(const Printout& p, const Context& c) {
  return p->notes[std::size_t(c.row(0))].items[std::size_t(c.row(1))];
}

DataBand serialsBand(const Printout& p) {
  DataBand serials;
  serials.name = "serials";
  serials.rows = [p](const Context& c) { return int(itemOf(p, c).serials.size()); };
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
    serials.detail.add(field({column.x, 0, column.width, 4.5}, [p, i](const Context& c) {
                         const IncomingSerialLine& s = itemOf(p, c).serials[std::size_t(c.row(2))];
                         return i == 0 ? s.number : s.makerWarranty;
                       }).points(7.5));
  }
  return serials;
}

DataBand itemsBand(const Printout& p) {
  DataBand items;
  items.name = "items";
  items.rows = [p](const Context& c) { return int(p->notes[std::size_t(c.row())].items.size()); };
  items.detail.name = "item";
  items.detail.height = kLine;
  for (int i = 0; i < int(kItemColumns.size()); ++i) {
    const ReportColumn& column = kItemColumns[std::size_t(i)];
    items.detail.add(field({column.x, 0, column.width, kLine},
                           [p, i](const Context& c) {
                             const IncomingItemLine& l = itemOf(p, c);
                             const QString* texts[] = {&l.reference, &l.product,  &l.quantity,
                                                       &l.price,     &l.discount, &l.subtotal};
                             return *texts[i];
                           })
                         .aligned(column.align)
                         .points(8));
  }
  items.children.push_back(serialsBand(p));
  Band total = totalSummary(126, label({126, 2, 34, kLine}, "Valor Total:").points(8),
                            field({kRightValue, 2, kPortraitWidth - kRightValue, kLine}, [p](const Context& c) {
                              return p->notes[std::size_t(c.row())].products;
                            }).points(8));
  total.name = "noteTotal";
  items.footer.push_back(total);
  return items;
}

Band summaryBand(const Printout& p) {
  Band b = totalSummary(
      100, label({100, 2.5, 60, 5.5}, "Total das Notas:"),
      field({kRightValue, 2.5, kPortraitWidth - kRightValue, 5.5}, [p](const Context&) { return p->notesTotal; }));
  b.height = 18;
  b.add(label({0, 9, 40, 4.5}, "Informações:").points(8).bold());
  QStringList lines;
  if (!p->period.isEmpty()) lines << p->period;
  lines << p->memo;
  b.add(memo({0, 13.5, kPortraitWidth, 4}, lines).points(8));
  return b;
}

}  // namespace

Report entradaNFReport(const EntradaNFPrintout& printout) {
  auto p = std::make_shared<const EntradaNFPrintout>(printout);
  Report r;
  r.caption = "Relatório :: Entrada de Nota Fiscal";
  r.title = titleBand(printout);
  r.pageFooter = listingFooter();

  DataBand notes;
  notes.name = "notes";
  notes.rows = [p](const Context&) { return int(p->notes.size()); };
  notes.detail = noteBand(p);
  notes.children.push_back(itemsBand(p));
  r.data.push_back(notes);
  r.summary = summaryBand(p);
  return r;
}

}  // namespace vexo::fiscal
