/*
 * Formats a product listing as fixed-width text pages. Each cell is trimmed and padded or cut to
 * its column's width, and the operator's column choice is charged against the 80-character line.
 * productPrintout creates a PageWriter, whose constructor prints the title, the station and the
 * header. Each product then goes through product(), where breakPageAt closes a full page with a
 * footer and starts the next one with a header. finish() prints the last footer at the current
 * line.
 */
#include "retaguarda/fiscal/listings/product_printout.h"

#include "base/text/format.h"

namespace vexo::fiscal {

using textprint::TextDocument;

QString PadText(const QString& text, int width, Align align) {
  // Trimming and cutting come first, so blanks is never negative for a non-negative width.
  // Example: "ab" centred in 5 gets 3 blanks, 1 on the left and 2 on the right.
  const QString t = text.trimmed().left(width);
  const int blanks = width - int(t.size());
  switch (align) {
    case Align::Left:
      return t + RepeatChar(' ', blanks);
    case Align::Right:
      return RepeatChar(' ', blanks) + t;
    case Align::Center:
      return RepeatChar(' ', blanks / 2) + t + RepeatChar(' ', blanks - blanks / 2);
  }
  return t;
}

QString PadRight(const QString& text, int width) { return PadText(text, width, Align::Left); }
QString PadLeft(const QString& text, int width) { return PadText(text, width, Align::Right); }
QString PadCenter(const QString& text, int width) { return PadText(text, width, Align::Center); }
// Zero or negative lengths give an empty string, so the Pad functions never build a
// negative-length run.
QString RepeatChar(QChar c, int length) { return length > 0 ? QString(length, c) : QString(); }

const QList<PrintColumn>& printColumns() {
  using A = Align;
  using F = CellFormat;
  // Field order is caption, budget, header, headerWidth, headerAlign, cellWidth, cellAlign, field,
  // format. An omitted format means Text. Only the last column has no field, which makes listagem
  // compute it as the reorder quantity.
  static const QList<PrintColumn> columns = {
      {"  Referência", 13, "REF.", 13, A::Left, 13, A::Left, "REFERENCIA"},
      {"  Nome", 40, "PRODUTO", 28, A::Left, 28, A::Left, "NOME"},
      {"  Fornecedor", 10, "FORNECEDOR", 10, A::Left, 10, A::Left, "FORNECEDOR"},
      {"  Fabricante", 10, "FABRICANTE", 10, A::Left, 10, A::Left, "FABRICANTE"},
      {"  Estoque Mínimo", 6, "E.MIN", 6, A::Left, 6, A::Right, "EST_MIN", F::General},
      {"  Estoque Ideal", 6, "E.IDE", 6, A::Left, 6, A::Right, "EST_IDEAL", F::General},
      {"  Estoque", 7, "ESTQ.", 6, A::Center, 7, A::Right, "EST_ATUAL", F::General},
      {"  Preço de Custo", 9, "P. CUSTO", 9, A::Center, 9, A::Right, "PRC_CUSTO", F::Money},
      {"  Preço de Venda", 9, "PRECO", 9, A::Center, 9, A::Right, "PRC_VENDA", F::Money},
      {"  Grupo", 10, "GRUPO", 10, A::Left, 10, A::Left, "GRUPO"},
      {"  Sub-Grupo", 10, "SUB-GRUPO", 10, A::Left, 10, A::Left, "SUBGRUPO"},
      {"  Und. de Venda", 3, "UND", 3, A::Left, 3, A::Left, "APR_UND"},
      {" Reposição de Estoque", 7, "R.ESTQ", 7, A::Left, 7, A::Right, "", F::General},
  };
  return columns;
}

int columnOf(const QString& caption) {
  const QList<PrintColumn>& columns = printColumns();
  // Exact caption match, and the first column that matches wins.
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].caption == caption) return i;
  return -1;
}

namespace {

Decimal number(const ProductFields& product, const QString& field) {
  const db::Value v = product.value(field);
  // A NULL field counts as zero here, so a missing ideal or current stock takes part in the
  // arithmetic as 0.
  return v.isNull() ? Decimal(0, 0) : v.toDecimal();
}

}  // namespace

Decimal reorderQuantity(const ProductFields& product) {
  const Decimal stock = number(product, "EST_ATUAL"), ideal = number(product, "EST_IDEAL");
  // Examples: stock 3 and ideal 10 give 7; stock 12 gives 0; stock -2 gives the ideal 10, not 12.
  if (stock.isNegative()) return ideal;
  const Decimal missing = ideal - stock;
  return missing > Decimal(0, 0) ? missing : Decimal(0, 0);
}

QString listagem(const PrintColumn& column, const ProductFields& product) {
  const bool reorder = column.field.isEmpty();
  // The reorder column reads no field, so its value stays NULL and the NULL check below is skipped
  // for it.
  const db::Value value = reorder ? db::Value() : product.value(column.field);
  if (!reorder && value.isNull())
    return RepeatChar(' ', column.field == "EST_ATUAL" ? column.cellWidth - 1 : column.cellWidth);
  QString text;
  switch (column.format) {
    case CellFormat::Text:
      text = value.toString();
      break;
    case CellFormat::General:
      // General formatting takes the computed reorder quantity for the field-less column and the
      // field's decimal for the rest.
      text = text::formatGeneral(reorder ? reorderQuantity(product) : value.toDecimal());
      break;
    case CellFormat::Money:
      text = text::formatNumber(value.toDecimal(), u"0.00");
      break;
  }
  // Padding runs after formatting, so a formatted number longer than the cell is cut on the right.
  return PadText(text, column.cellWidth, column.cellAlign);
}

// ------------------------------------------------------------ column choice

int ColumnChoice::cost(int column, bool first) const { return printColumns()[column].budget + (first ? 2 : 1); }

bool ColumnChoice::tick(int column) {
  if (isTicked(column)) return true;
  // A column is accepted only when at least its budget plus 1 characters are still free. Ticking
  // it again is a no-op that succeeds without a second charge.
  if (remaining_ < printColumns()[column].budget + 1) return false;
  const int taken = cost(column, order_.isEmpty());
  order_ << column;
  // costs_ keeps what each column was actually charged, including the extra separator of the first
  // one, so untick gives back exactly that. Example: Nome first costs 40 + 2, leaving 38.
  costs_ << taken;
  remaining_ -= taken;
  return true;
}

bool ColumnChoice::untick(int column) {
  if (!isTicked(column)) return true;
  // Only the column ticked last may leave. This keeps order_ and costs_ popping in step.
  if (order_.last() != column) return false;
  order_.removeLast();
  remaining_ += costs_.takeLast();
  return true;
}

// --------------------------------------------------------------------- page

namespace {

constexpr int kPageLines = 63;
constexpr int kFooterLine = 57;  // a page ends once a product reaches it
const QString kTitle = "Listagem de Produtos";

void printCentred(TextDocument& doc, int line, int column, const QString& text) {
  // The text is centred on the given column and never starts before column 1. Example: a
  // 20-character title at column 40 starts at 30.
  doc.print(line, std::max(1, column - int(text.size()) / 2), text, textprint::bold());
}

// The rule, the column header and a rule from Line; returns the next line.
int Header(TextDocument& doc, int line, const QList<int>& columns) {
  // The header uses three lines, from Line to Line + 2.
  doc.print(line, 1, RepeatChar('-', kLineWidth));
  doc.print(line + 1, 1, headerLine(columns));
  doc.print(line + 2, 1, RepeatChar('-', kLineWidth));
  return line + 3;
}

void footer(TextDocument& doc, int line, int pageNumber, const QDateTime& now) {
  doc.print(line, 1, RepeatChar('-', kLineWidth));
  doc.print(line + 1, 53, "Quorvel Software");
  // The footer's caption line carries the title, the date of now and the page number starting at
  // column 1, beside a fixed text at column 53.
  doc.print(line + 1, 1, kTitle + " " + text::formatDate(now.date()) + " - Página Nº " + QString::number(pageNumber));
}

class PageWriter {
 public:
  explicit PageWriter(const PrintoutPage& page) : page_(page), doc_(printoutSetup()) {
    printCentred(doc_, 1, 40, kTitle);
    printCentred(doc_, 2, 40, page_.station);
    line_ = Header(doc_, 3, page_.columns);
  }

  void product(const PrintedProduct& p) {
    // The page check runs before printing, so no product line lands on the footer's lines.
    breakPageAt(kFooterLine);
    QStringList cells;
    for (int column : page_.columns) cells << listagem(printColumns()[column], p.fields);
    // Cells start at column 2 and are joined by single blanks.
    doc_.print(line_, 2, cells.join(' '));
    ++line_;
    // Serial units print only when the page asks for them and the product has some.
    if (page_.serials && !p.serials.empty()) serials(p.serials);
  }

  TextDocument finish() {
    // The last page's footer goes right after its last line rather than at kFooterLine.
    footer(doc_, line_, pageNumber_, page_.now);
    return doc_;
  }

 private:
  // The heading beside the first unit, one unit a line, then a blank line.
  void serials(const std::vector<SerialUnit>& units) {
    for (size_t i = 0; i < units.size(); ++i) {
      const SerialUnit& unit = units[i];
      // A long list goes on over the page's end, never over its footer.
      breakPageAt(kFooterLine);
      // The heading shares the first unit's line. Every unit number starts at column 31.
      if (i == 0) doc_.print(line_, 4, "Nº de Série Relacionados:");
      doc_.print(line_, 31, unit.number);
      if (!unit.manufacturerEnd.isNull()) {
        // A warranty still counts while its end is at or after the page's now. The state follows
        // the number at 33 plus its length. A NULL end prints no state.
        const bool inForce = unit.manufacturerEnd.toDateTime() >= page_.now;
        doc_.print(line_, 33 + int(unit.number.size()), inForce ? " - Em Garantia -" : "- Sem Garantia -");
      }
      ++line_;
    }
    // This blank line can carry line_ past 57, and the next product's page check then breaks the
    // page.
    ++line_;
  }

  void breakPageAt(int line) {
    if (line_ < line) return;
    footer(doc_, kFooterLine, pageNumber_, page_.now);
    doc_.newPage();
    ++pageNumber_;
    line_ = Header(doc_, 2, page_.columns);
  }

  const PrintoutPage& page_;
  TextDocument doc_;
  int line_ = 1;
  int pageNumber_ = 1;
};

}  // namespace

QString headerLine(const QList<int>& columns) {
  // Example: only the reference column gives "|", then "REF." padded to 13, then "|", which is 15
  // characters.
  QString line = "|";
  for (int column : columns) {
    const PrintColumn& c = printColumns()[column];
    line += PadText(c.header, c.headerWidth, c.headerAlign) + "|";
  }
  return line;
}

textprint::PageSetup printoutSetup() {
  textprint::PageSetup setup;
  setup.lines = kPageLines;
  setup.columns = kLineWidth;
  setup.pitch = textprint::Pitch::Cpi10;
  setup.linesPerInch = 6;
  // The page is set up as 63 lines of 80 columns at 10 characters per inch and 6 lines per inch,
  // with accents stripped from the printed text.
  setup.stripAccents = true;
  setup.title = kTitle;
  return setup;
}

TextDocument productPrintout(const PrintoutPage& page) {
  PageWriter writer(page);
  for (size_t i = 0; i < page.products.size(); ++i) {
    // A first row without a reference is no product.
    if (i == 0 && page.products[i].fields.value("REFERENCIA").toString().isEmpty()) continue;
    writer.product(page.products[i]);
  }
  // The final footer goes on whichever page is current when the products run out.
  return writer.finish();
}

}  // namespace vexo::fiscal
