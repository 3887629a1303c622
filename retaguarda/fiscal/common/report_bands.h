#pragma once
// What the listings' reports share: the footer with the page number, the
// maker and the date, the table of columns each report fills from its own
// lines, and the report around them.
#include <functional>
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

}  // namespace vexo::fiscal
