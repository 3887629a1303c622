/*
 * Builds the bands of printed listings from column descriptions and text callbacks, then puts them
 * together into reports. listingReport chains columnTitles, columnLine and listingFooter into one
 * data band whose row count is fixed when it is built. masterDetailReport instead takes a master
 * band counted by a callback and hangs detail data bands under it, often ones made by columnLines.
 * Detail fields call their text callback only when a cell is drawn, so the callbacks and what they
 * capture must outlive the report.
 */
#include "retaguarda/fiscal/common/report_bands.h"

#include "shared/config/maker.h"

namespace vexo::fiscal {

using namespace report;

Band listingFooter(double width) {
  Band b;
  b.name = "pageFooter";
  b.height = 9;
  b.add(rule({0, 1, width, 0.2}));
  // The footer splits the width in three: the page number takes the first 40 units, the centred
  // label runs from 45 to width - 45, and the date fills the last 40; with the default 186 the
  // label spans 45 to 141.
  b.add(systemField({0, 3, 40, 5}, SystemValue::PageNumber, "Página %1").points(8));
  b.add(label({45, 3, width - 90, 5}, "Sistema Gerencial :: " + maker::kSite).points(8).aligned(Qt::AlignCenter));
  b.add(systemField({width - 40, 3, 40, 5}, SystemValue::Date).points(8).aligned(kRight));
  return b;
}

Band columnTitles(const std::vector<ReportColumn>& columns, double width) {
  Band b;
  b.name = "columnHeader";
  b.height = 7;
  b.add(box({0, 0.5, width, 5.5}).filled(QColor(0xe9, 0xee, 0xf4)).frame(0));
  // Each title takes its column's x and width, so it lines up over the detail fields that
  // columnLine builds from the same columns.
  for (const ReportColumn& c : columns) b.add(label({c.x, 0.5, c.width, 5.5}, c.title).bold().aligned(c.align));
  return b;
}

Band columnLine(const std::vector<ReportColumn>& columns, std::function<QString(int, int)> text) {
  Band b;
  b.name = "detail";
  b.height = 5;
  for (int i = 0; i < int(columns.size()); ++i) {
    const ReportColumn& c = columns[std::size_t(i)];
    // Capturing i by value gives each field its own column number, while the row comes from the
    // context at draw time, so text(row, column) is asked once per cell.
    b.add(field({c.x, 0, c.width, 5}, [text, i](const Context& ctx) { return text(ctx.row(), i); })
              .aligned(c.align)
              .points(8));
  }
  return b;
}

Report listingReport(const QString& caption, Band title, const std::vector<ReportColumn>& columns, const QString& lines,
                     int rows, std::function<QString(int, int)> text) {
  Report r;
  r.caption = caption;
  r.title = std::move(title);
  r.columnHeader = columnTitles(columns);
  r.pageFooter = listingFooter();
  DataBand data;
  data.name = lines;
  // The count is captured when the report is built; rows added to the source afterwards are not
  // printed unless the report is rebuilt.
  data.rows = [rows](const Context&) { return rows; };
  data.detail = columnLine(columns, std::move(text));
  r.data.push_back(std::move(data));
  return r;
}

Band totalSummary(double ruleFrom, Element caption, Element value) {
  Band b;
  b.name = "summary";
  b.height = 9;
  // The rule starts at ruleFrom and runs to the right margin: a ruleFrom of 120 gives a rule 66
  // wide.
  b.add(rule({ruleFrom, 1, kPortraitWidth - ruleFrom, 0.3}));
  b.add(std::move(caption.bold().aligned(kRight)));
  b.add(std::move(value.bold().aligned(kRight)));
  return b;
}

void addCaptioned(Band& band, QRectF caption, double valueWidth, const QString& text, TextFn value) {
  band.add(label(caption, text).bold().points(8));
  // The value shares the caption's top and height and starts at its right edge: a caption of {10,
  // 2, 30, 5} with valueWidth 50 puts the value at {40, 2, 50, 5}.
  band.add(field({caption.right(), caption.top(), valueWidth, caption.height()}, std::move(value)).points(8));
}

Band listingTitle(const QString& name, const QString& station, double height) {
  Band b;
  b.name = "title";
  b.height = height;
  b.add(label({0, 0, kPortraitWidth, 10}, name).withFont({.family = "Arial Black", .points = 18}));
  b.add(label({0, 11, kPortraitWidth, 6}, station).points(12).bold());
  return b;
}

DataBand columnLines(const QString& name, const std::vector<ReportColumn>& columns, CountFn rows,
                     std::function<QString(const Context&, int)> text) {
  DataBand lines;
  // The data band takes the name plus "s" and its detail band the name itself; unlike columnLine,
  // text gets the whole context so it can read the master as row(0).
  lines.name = name + "s";
  lines.rows = std::move(rows);
  lines.detail.name = name;
  lines.detail.height = 5;
  for (int i = 0; i < int(columns.size()); ++i) {
    const ReportColumn& c = columns[std::size_t(i)];
    lines.detail.add(
        field({c.x, 0, c.width, 5}, [text, i](const Context& ctx) { return text(ctx, i); }).aligned(c.align).points(8));
  }
  return lines;
}

Report masterDetailReport(MasterDetail listing) {
  Report r;
  r.caption = std::move(listing.caption);
  r.title = std::move(listing.title);
  r.pageFooter = listingFooter();
  DataBand masters;
  masters.name = listing.master.name + "s";
  masters.rows = std::move(listing.masters);
  masters.detail = std::move(listing.master);
  // The details become the master band's children, so they print under each master row, and the
  // summary follows after the last.
  masters.children = std::move(listing.details);
  r.data.push_back(std::move(masters));
  r.summary = std::move(listing.summary);
  return r;
}

}  // namespace vexo::fiscal
