/*
 * Keeps one process-wide viewer for showReport; while it is empty, each report goes to the modal
 * preview.
 */
#include "retaguarda/core/listing/report_viewer.h"

#include "platform/report/preview.h"

namespace vexo::retaguarda::listing {
namespace {
ReportViewer& viewer() {
  static ReportViewer v;
  return v;
}
}  // namespace

void setReportViewer(ReportViewer v) { viewer() = std::move(v); }

void showReport(const report::Report& report, QWidget* parent) {
  if (viewer())
    viewer()(report, parent);
  else
    report::execPreview(report, parent);
}

}  // namespace vexo::retaguarda::listing
