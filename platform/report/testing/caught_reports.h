#pragma once
// The reports a program would show, caught instead of previewed, for as long
// as this object lives:
//
//   report::testing::CaughtReports caught;
//   click(imprimir);
//   ASSERT_EQ(caught.count(), 1);
//   const report::Report& shown = caught.last();
//
// or, for one action: auto shown = reportShownBy([&] { click(imprimir); });
#include <functional>
#include <optional>
#include <vector>

#include "platform/report/preview.h"

namespace vexo::report::testing {

class CaughtReports {
 public:
  CaughtReports() {
    setReportViewer([this](const Report& report, QWidget*) { reports_.push_back(report); });
  }
  ~CaughtReports() { setReportViewer({}); }
  CaughtReports(const CaughtReports&) = delete;
  CaughtReports& operator=(const CaughtReports&) = delete;

  int count() const { return static_cast<int>(reports_.size()); }
  bool empty() const { return reports_.empty(); }
  const Report& last() const { return reports_.back(); }
  const std::vector<Report>& all() const { return reports_; }

 private:
  std::vector<Report> reports_;
};

// The last report that `action` showed, if any.
inline std::optional<Report> reportShownBy(const std::function<void()>& action) {
  CaughtReports caught;
  action();
  if (caught.empty()) return std::nullopt;
  return caught.last();
}

}  // namespace vexo::report::testing
