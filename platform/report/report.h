#pragma once
// A banded report described as data: the page, the bands and what each band
// shows. The description holds no rows itself; data fields, counts and
// visibility are callbacks that read the caller's rows through a Context, so
// one description can be laid out again (a reprint, another zoom of the
// preview) and always starts from fresh totals.
//
// Lengths are millimetres; a band's elements are placed relative to the
// band's top-left corner, inside the page margins.
//
// Texts arrive already formatted: the caller formats numbers and dates with
// the station's formatter and hands over QStrings.
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QAbstractItemModel;

namespace vexo::report {

// Where the pass stands when a callback runs: the row of each data band from
// the outermost one inwards, and the running totals so far.
class Context {
 public:
  // Row of the innermost data band being printed (-1 outside any data band).
  int row() const { return rows_.empty() ? -1 : rows_.back(); }
  // Row of the data band at nesting level (0 = outermost); -1 when deeper than depth().
  int row(int level) const;
  int depth() const { return int(rows_.size()); }
  // A running total by name, in the scaled units its amounts use; 0 when unknown.
  qint64 total(const QString& name) const;

 private:
  friend class Pass;
  std::vector<int> rows_;
  const QHash<QString, qint64>* totals_ = nullptr;
};

using TextFn = std::function<QString(const Context&)>;
using LinesFn = std::function<QStringList(const Context&)>;
using ImageFn = std::function<QImage(const Context&)>;
using Predicate = std::function<bool(const Context&)>;
using CountFn = std::function<int(const Context&)>;
// An exact amount in the smallest unit the caller chose (centavos,
// thousandths of a litre...), never a floating-point value.
using AmountFn = std::function<qint64(const Context&)>;

// Font as the report designs name it; "Arial" and the other Windows families
// are drawn with their metric-compatible Liberation fonts.
struct Font {
  QString family = QStringLiteral("Arial");
  double points = 9;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// Values the engine fills in itself once the pages are known.
enum class SystemValue { None, PageNumber, PageCount, Date, DateTime };

struct Element {
  enum class Kind { Text, Memo, Rule, Box, Picture };

  Kind kind = Kind::Text;
  QRectF rect;  // within the band, mm
  Font font;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
  QColor color = Qt::black;  // text, rule and frame colour
  QColor fill;               // box background; invalid = none
  double penWidth = 0.25;    // box frame, mm; 0 = no frame
  TextFn text;               // Text
  LinesFn lines;             // Memo: one entry per line, each wrapped at the width
  ImageFn image;             // Picture; a null image draws nothing
  SystemValue system = SystemValue::None;
  Predicate visible;  // null = always shown
  bool data = false;  // a value from the rows (see Band::hideWhenEmpty)

  Element& withFont(Font f) {
    font = std::move(f);
    return *this;
  }
  Element& points(double pt) {
    font.points = pt;
    return *this;
  }
  Element& bold(bool on = true) {
    font.bold = on;
    return *this;
  }
  Element& italic(bool on = true) {
    font.italic = on;
    return *this;
  }
  Element& aligned(Qt::Alignment a) {
    align = a;
    return *this;
  }
  Element& colored(QColor c) {
    color = c;
    return *this;
  }
  Element& filled(QColor c) {
    fill = c;
    return *this;
  }
  Element& frame(double mm) {
    penWidth = mm;
    return *this;
  }
  Element& shownWhen(Predicate p) {
    visible = std::move(p);
    return *this;
  }
};

// A fixed text.
Element label(QRectF rect, const QString& text);
// A value of the current row (or anything else the callback computes).
Element field(QRectF rect, TextFn text);
// Lines of text that wrap at the width; the band grows to hold them all, and
// elements that lie below the memo move down with it. An empty memo is
// switched off and the band keeps its design height.
Element memo(QRectF rect, LinesFn lines);
Element memo(QRectF rect, const QStringList& lines);
// A filled bar: a horizontal rule is rect.width() long and rect.height() thick.
Element rule(QRectF rect);
Element box(QRectF rect);
// A picture scaled to fit, keeping its proportions, placed by the alignment.
// A path that names no readable picture draws nothing.
Element picture(QRectF rect, const QString& path);
Element picture(QRectF rect, ImageFn image);
// A value the engine fills in, put into the pattern in place of "%1"; a page
// number's pattern may also hold "%2", the page count: "Página %1 de %2".
Element systemField(QRectF rect, SystemValue value, const QString& pattern = QStringLiteral("%1"));

// Reads a table model as the caller's listing shows it (display texts).
CountFn modelRows(const QAbstractItemModel* model);
TextFn modelText(const QAbstractItemModel* model, int column);

struct Band {
  QString name;
  double height = 5;  // design height, mm
  std::vector<Element> elements;
  Predicate visible;  // null = always printed
  // Switched off when every data element of the band is empty.
  bool hideWhenEmpty = false;
  // Printed on the same page as the band after it (a heading with its first
  // line). The headers of a data band always keep with what follows.
  bool keepWithNext = false;

  Band& add(Element e) {
    elements.push_back(std::move(e));
    return *this;
  }
};

// A running total fed by every printed row of its data band: starts at 0 on
// every run of the report, so a preview printed again sums afresh. With
// perGroup it starts again each time its band starts for a new parent row.
struct Sum {
  QString name;
  AmountFn amount;
  bool perGroup = false;
};

// A band repeated over rows, with the bands that print before its first row,
// after each row (nested data bands: items of a note, serials of an item) and
// after its last row. Header and footer bands print only when there are rows,
// and see the parent's row; the detail and the children see this band's row
// as Context::row() and the parents' rows by level.
struct DataBand {
  QString name;
  CountFn rows;  // null = one row
  std::vector<Band> header;
  Band detail;
  std::vector<DataBand> children;
  std::vector<Band> footer;
  std::vector<Sum> sums;
};

struct PageSetup {
  QPageSize::PageSizeId size = QPageSize::A4;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  QMarginsF margins{12, 10, 12, 10};  // left, top, right, bottom; mm
};

// Order on the paper: page header, title (first page), column header (every
// page), the data bands, the summary (after the last row); the page footer
// stands at the bottom of every page.
struct Report {
  QString caption;  // preview window title and document name
  PageSetup page;
  std::optional<Band> title;
  std::optional<Band> pageHeader;
  std::optional<Band> columnHeader;
  std::vector<DataBand> data;
  std::optional<Band> summary;
  std::optional<Band> pageFooter;
  bool pageHeaderOnFirstPage = true;
  bool pageFooterOnLastPage = true;
  // The date and time the system fields show; null = the system clock.
  std::function<QDateTime()> now;
};

}  // namespace vexo::report
