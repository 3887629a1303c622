#pragma once
// What the listings' reports share: the footer with the page number, the
// maker and the date, the table of columns each report fills from its own
// lines, and the report around them; for the listings of notes with their
// items, the master-detail report, its captioned values and its rows.
#include <functional>
#include <memory>
#include <vector>

#include "platform/report/report.h"

namespace vexo::fiscal {

constexpr double kPortraitWidth = 186;  // A4 portrait inside the margins
inline const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
inline const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

struct ReportColumn {
  QString title;
  double x, width;
  Qt::Alignment align;
};

// "Página n", "Sistema Gerencial :: " and the maker's site, the date.
report::Band listingFooter(double width = kPortraitWidth);
// The column titles on a shaded bar.
report::Band columnTitles(const std::vector<ReportColumn>& columns, double width = kPortraitWidth);
// One line per row: Text gives the column's text of a row.
report::Band columnLine(const std::vector<ReportColumn>& columns, std::function<QString(int row, int column)> text);

// A listing's report: the caption, its title band, the column titles on
// every page, a data band (named Lines) of Rows lines whose texts Text
// gives, and the footer.
report::Report listingReport(const QString& caption, report::Band title, const std::vector<ReportColumn>& columns,
                             const QString& lines, int rows, std::function<QString(int row, int column)> text);
// The total after the last line: a rule from RuleFrom to the right margin
// over the caption and the value, both bold and right-aligned.
report::Band totalSummary(double ruleFrom, report::Element caption, report::Element value);

// A caption in bold and its value beside it, both in 8 points: the caption
// in Caption, the value in the ValueWidth after it.
void addCaptioned(report::Band& band, QRectF caption, double valueWidth, const QString& text, report::TextFn value);

// A listing's title band: its name in large print, the station under it.
report::Band listingTitle(const QString& name, const QString& station, double height);

// Lines in columns under each row of a master band (the items of a note):
// Rows gives how many for the master's context, Text the column's text of a
// line (the line is the context's row(), its master row(0)).
report::DataBand columnLines(const QString& name, const std::vector<ReportColumn>& columns, report::CountFn rows,
                             std::function<QString(const report::Context&, int column)> text);

// The rows of a master-detail listing (the notes), shared by the callbacks of
// its bands: the master of a context is its outermost row.
template <class Master>
class MasterRows {
 public:
  explicit MasterRows(std::vector<Master> rows) : rows_(std::make_shared<const std::vector<Master>>(std::move(rows))) {}
  int count() const { return int(rows_->size()); }
  report::CountFn counted() const {
    return [rows = rows_](const report::Context&) { return int(rows->size()); };
  }
  const Master& of(const report::Context& c) const { return (*rows_)[std::size_t(c.row(0))]; }
  // The master's text in Member, for a field.
  report::TextFn text(QString Master::*member) const {
    return [rows = rows_, member](const report::Context& c) { return (*rows)[std::size_t(c.row(0))].*member; };
  }
  // Reads the master of each context with Read.
  template <class Read>
  auto reading(Read read) const {
    return [rows = rows_, read](const report::Context& c) { return read((*rows)[std::size_t(c.row(0))]); };
  }

 private:
  std::shared_ptr<const std::vector<Master>> rows_;
};

// A master-detail listing: under the title, one band per master row (a
// note), each followed by its details (its items, its totals), the summary
// after the last, the footer on every page.
struct MasterDetail {
  QString caption;
  report::Band title;
  report::CountFn masters;
  report::Band master;
  std::vector<report::DataBand> details;
  report::Band summary;
};
report::Report masterDetailReport(MasterDetail listing);

}  // namespace vexo::fiscal
