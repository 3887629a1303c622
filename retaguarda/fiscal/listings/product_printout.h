#pragma once
// The product printout without windows: the 80-column text page of a
// generated product listing for a dot-matrix printer, and the choice of its
// columns.
//
// The operator ticks columns in the order wanted; each costs its budget and
// a separator of the 80 characters of a line, and columns leave in the
// reverse order of choosing. The page: title and station on lines 1 and 2,
// the column header between two rules on lines 3 to 5, one line per
// product from line 6 (the cells joined by single blanks from column 2, so
// each blank falls under a "|" of the header), a product's serial units
// below it with a blank line after them, and a footer with the date and the
// page number. A page ends once a product leaves it at line 57 or beyond;
// the next one has its header on lines 2 to 4 and products from line 5.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "platform/textprint/text_document.h"
#include "shared/db/value.h"
#include "base/text/decimal.h"

namespace vexo::fiscal {

enum class Align { Left, Right, Center };
enum class CellFormat { Text, General, Money };  // "12,5"; "0.00"

// A text trimmed, then cut or padded with blanks to Width; a centred text
// puts its odd blank on the right.
QString PadText(const QString& text, int width, Align align);
QString PadRight(const QString& text, int width);  // left-aligned
QString PadLeft(const QString& text, int width);   // right-aligned
QString PadCenter(const QString& text, int width);
QString RepeatChar(QChar c, int length);

// One column of the printout, as its box offers it.
struct PrintColumn {
  QString caption;  // the box's text
  int budget;       // characters of the line the box takes
  QString header;
  int headerWidth;
  Align headerAlign;
  int cellWidth;
  Align cellAlign;
  QString field;  // the listing's field; empty: the quantity to reorder
  CellFormat format = CellFormat::Text;
};

// The thirteen columns in the boxes' order.
const QList<PrintColumn>& printColumns();
int columnOf(const QString& caption);  // -1 when none has it
inline constexpr int kLineWidth = 80;

// A product's fields, by the listing's field names (upper case).
using ProductFields = QHash<QString, db::Value>;

// The quantity to reorder: what is missing to the ideal stock (0 when
// nothing is); the whole ideal stock while the stock is negative.
Decimal reorderQuantity(const ProductFields& product);
// One cell of a product, cut or padded to its width; NULL prints blanks.
QString listagem(const PrintColumn& column, const ProductFields& product);

// The chosen columns in the order they were ticked, and the characters of a
// line still free.
class ColumnChoice {
 public:
  // Ticks a column: false, and nothing changes, when the line has no room for it.
  bool tick(int column);
  // Unticks a column: only the one ticked last leaves (true); any other stays.
  bool untick(int column);
  bool isTicked(int column) const { return order_.contains(column); }
  // 1 for the first ticked column; 0 when not ticked.
  int position(int column) const { return int(order_.indexOf(column)) + 1; }
  const QList<int>& columns() const { return order_; }
  int remaining() const { return remaining_; }

 private:
  // What a column takes of the line: its budget and a separator, two for the first.
  int cost(int column, bool first) const;

  QList<int> order_;
  QList<int> costs_;
  int remaining_ = kLineWidth;
};

struct SerialUnit {
  QString number;
  db::Value manufacturerEnd;  // FIM_GARANTIA_FABRICANTE
};

struct PrintedProduct {
  ProductFields fields;
  std::vector<SerialUnit> serials;
};

struct PrintoutPage {
  QList<int> columns;  // chosen, in order
  bool serials = false;
  QString station;  // the main window's logo label
  QDateTime now;    // the footer's date and the warranty states
  std::vector<PrintedProduct> products;
};

// "|" followed by each column's header and a "|".
QString headerLine(const QList<int>& columns);
textprint::PageSetup printoutSetup();
textprint::TextDocument productPrintout(const PrintoutPage& page);

}  // namespace vexo::fiscal
