/*
 * Builds the sales listing that the rendering tests and the benchmark print. sampleRows generates
 * deterministic rows in a shared vector, and salesReport captures that pointer in every lambda of
 * its single data band, so the rows stay alive as long as the Report does. The report has a title,
 * a column header, that data band, a summary and a page footer. The summary prints the band's
 * running sum "total" through money. totalOf adds the same per-row subtotals outside the report.
 */
#include "platform/report/tests/sample_report.h"

namespace vexo::report::sample {

// Splits cents into whole units and two zero-padded cent digits, then inserts a dot every three
// digits counting from the right: 123456789 gives units "1234567", dots go in at index 4 then 1 to
// give "1.234.567", and ",89" is appended.
QString money(qint64 cents) {
  QString units = QString::number(cents / 100);
  // Working leftwards keeps each insertion index valid, because an insert only shifts the
  // characters to its right.
  for (int i = units.size() - 3; i > 0; i -= 3) units.insert(i, '.');
  return units + ',' + QString("%1").arg(cents % 100, 2, 10, QChar('0'));
}

// Row i gets reference 1001 + i, a product name cycling through six entries with a three-digit
// ordinal, quantity 1 to 4 and subtotal 1250 × quantity + i. For example, i = 5 gives reference
// 1006, product "(006)", quantity 2 and subtotal 2505.
std::shared_ptr<std::vector<SaleRow>> sampleRows(int count) {
  static const char* const products[] = {"Óleo Lubrificante 20W50 1L", "Aditivo para Radiador",
                                         "Palheta Limpador 18\"",      "Água Mineral 500ml",
                                         "Filtro de Ar Motor",         "Fluido de Freio DOT 4"};
  auto rows = std::make_shared<std::vector<SaleRow>>();
  for (int i = 0; i < count; ++i)
    rows->push_back({QString("%1").arg(1001 + i), QString("%1 (%2)").arg(products[i % 6]).arg(i + 1, 3, 10, QChar('0')),
                     "12,500", QString("%1,000").arg(i % 4 + 1), qint64(1250 * (i % 4 + 1)) + i});
  return rows;
}

// Every band spans x 0 to 186. The header labels reuse the x and width of the detail fields (2/24,
// 28/88, 116/20, 138/18, 158/26), so each heading sits over its column.
Report salesReport(std::shared_ptr<std::vector<SaleRow>> rows, const QString& logoPath) {
  const QColor ink(0x22, 0x2b, 0x36), soft(0x5b, 0x67, 0x75), shade(0xe9, 0xee, 0xf4), stripe(0xf6, 0xf8, 0xfa);
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  Report r;
  r.caption = "Relatório :: Vendas";
  // A fixed clock means anything printed from the report's current time is the same on every run.
  r.now = [] { return QDateTime(QDate(2024, 3, 31), QTime(18, 5)); };

  Band title;
  title.name = "title";
  title.height = 30;
  title.add(label({0, 0, 140, 9}, "Relatório de Vendas (por Itens)").withFont({"Arial Black", 18}).colored(ink));
  title.add(label({0, 10, 140, 6}, "Posto Quorvel Ltda").points(12).bold().colored(ink));
  title.add(memo({0, 17, 140, 4.5},
                 QStringList{"Relatório de Vendas entre 01/03/2024 e 31/03/2024", "Frentista: João da Silva"})
                .colored(soft));
  title.add(picture({146, 0, 40, 16}, logoPath).aligned(Qt::AlignRight | Qt::AlignTop));
  title.add(rule({0, 28, 186, 0.5}).colored(ink));
  r.title = title;

  Band heads;
  heads.name = "columnHeader";
  heads.height = 7;
  heads.add(box({0, 0.5, 186, 6}).filled(shade).frame(0));
  heads.add(label({2, 0.5, 24, 6}, "Referência").bold());
  heads.add(label({28, 0.5, 88, 6}, "Produto").bold());
  heads.add(label({116, 0.5, 20, 6}, "Preço").bold().aligned(right));
  heads.add(label({138, 0.5, 18, 6}, "Qnt.").bold().aligned(right));
  heads.add(label({158, 0.5, 26, 6}, "Sub-Total").bold().aligned(right));
  r.columnHeader = heads;

  DataBand detail;
  // rows reports the vector's size at each call. row indexes the vector by c.row(), so it relies
  // on the data band asking only for rows from 0 up to that size minus one.
  detail.rows = [rows](const Context&) { return int(rows->size()); };
  auto row = [rows](const Context& c) -> const SaleRow& { return (*rows)[size_t(c.row())]; };
  Band line;
  line.name = "detail";
  line.height = 5.5;
  // Only rows with an odd number show the stripe box, which shades every other line.
  line.add(box({0, 0, 186, 5.5}).filled(stripe).frame(0).shownWhen([](const Context& c) { return c.row() % 2 == 1; }));
  line.add(field({2, 0, 24, 5.5}, [row](const Context& c) { return row(c).reference; }));
  line.add(field({28, 0, 88, 5.5}, [row](const Context& c) { return row(c).product; }));
  line.add(field({116, 0, 20, 5.5}, [row](const Context& c) { return row(c).price; }).aligned(right));
  line.add(field({138, 0, 18, 5.5}, [row](const Context& c) { return row(c).quantity; }).aligned(right));
  line.add(field({158, 0, 26, 5.5}, [row](const Context& c) { return money(row(c).subtotal); }).aligned(right));
  detail.detail = line;
  // Registers a running sum named "total" over each row's subtotal in centavos. The summary field
  // reads it back with c.total("total").
  detail.sums.push_back({"total", [row](const Context& c) { return row(c).subtotal; }});
  r.data.push_back(detail);

  Band summary;
  summary.name = "summary";
  summary.height = 12;
  summary.add(rule({120, 1, 66, 0.3}).colored(ink));
  summary.add(label({120, 3, 30, 6}, "Total:").points(11).bold());
  summary.add(field({150, 3, 34, 6}, [](const Context& c) { return "R$ " + money(c.total("total")); })
                  .points(11)
                  .bold()
                  .aligned(right));
  r.summary = summary;

  Band footer;
  footer.name = "pageFooter";
  footer.height = 9;
  footer.add(rule({0, 1, 186, 0.2}).colored(soft));
  footer.add(systemField({0, 3, 40, 5}, SystemValue::PageNumber, "Página %1 de %2").points(8).colored(soft));
  footer.add(label({43, 3, 100, 5}, "Sistema Gerencial :: www.quorvel.com.br")
                 .points(8)
                 .colored(soft)
                 .aligned(Qt::AlignCenter));
  footer.add(systemField({156, 3, 30, 5}, SystemValue::Date).points(8).colored(soft).aligned(right));
  r.pageFooter = footer;
  return r;
}

// Adds the same subtotals, in centavos, that the data band's "total" sum adds row by row.
qint64 totalOf(const std::vector<SaleRow>& rows) {
  qint64 sum = 0;
  for (const SaleRow& r : rows) sum += r.subtotal;
  return sum;
}

}  // namespace vexo::report::sample
