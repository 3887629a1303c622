#pragma once
// Pagination as pure logic: one pass over the rows decides which band lands
// on which page at which height, and resolves every text, so painting only
// draws what the layout holds. Text measures come through TextMetrics, so the
// logic runs in tests with fixed metrics and in the renderer with the
// printer's own.
#include "platform/report/report.h"

#include <QSizeF>

namespace vexo::report {

class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  // Distance from one line to the next, mm.
  virtual double lineHeight(const Font& font) const = 0;
  // Advance of the text on one line, mm.
  virtual double width(const Font& font, const QString& text) const = 0;
};

// Something to draw, in page coordinates (mm from the paper's top-left corner).
struct Item {
  enum class Kind { Text, Lines, Rule, Box, Picture };
  Kind kind = Kind::Text;
  QRectF rect;
  QString text;       // Text
  QStringList lines;  // Lines, already wrapped, lineHeight apart from rect.top()
  double lineHeight = 0;
  Font font;
  Qt::Alignment align;
  QColor color;
  QColor fill;
  double penWidth = 0;
  QImage image;
  SystemValue system = SystemValue::None;  // filled into text once the pages are known
};

struct PlacedBand {
  QString name;
  double top = 0;  // mm from the paper's top edge
  double height = 0;
};

struct Page {
  std::vector<PlacedBand> bands;
  std::vector<Item> items;
};

struct Layout {
  QSizeF paper;  // mm, as oriented
  std::vector<Page> pages;
};

// Paper size in mm of a page setup, as oriented.
QSizeF paperSize(const PageSetup& page);

// Lays the report out over its rows. Each call is a fresh run: totals start
// at 0. There is always at least one page.
Layout layOut(const Report& report, const TextMetrics& metrics);

// The page's texts in reading order (top to bottom, then left to right),
// memo lines one by one: what a reader sees, for checks and tests.
QStringList pageTexts(const Page& page);

// Splits a line at word boundaries (or inside a word longer than the width)
// so that every piece fits the width; leading blanks of the line are kept.
QStringList wrapLine(const QString& line, double width, const Font& font, const TextMetrics& metrics);

}  // namespace vexo::report
