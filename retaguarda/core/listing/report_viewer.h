#pragma once
// How the back office's listings and registrations show a report: the
// preview, modally, unless a test has put its own viewer in its place.
#include <QWidget>
#include <functional>

#include "platform/report/report.h"

namespace vexo::retaguarda::listing {

using ReportViewer = std::function<void(const report::Report&, QWidget* parent)>;

// Replaces the preview (tests); an empty viewer restores it.
void setReportViewer(ReportViewer viewer);
void showReport(const report::Report& report, QWidget* parent);

}  // namespace vexo::retaguarda::listing
