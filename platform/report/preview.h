#pragma once
// The report preview window: the pages as they will print, with zoom, page
// set-up and a print button. Both ways of opening it keep the program's event
// loop running, so the timers of the program (the forecourt poll) go on while
// it is open.
#include <functional>

#include "platform/report/report.h"

class QPrintPreviewDialog;
class QWidget;

namespace vexo::report {

// Opens the preview and returns at once; the window frees itself when closed.
// The report's callbacks run whenever the preview repaints or prints, so the
// rows they read must live as long as the window (capture them by value or
// by shared pointer).
QPrintPreviewDialog* openPreview(const Report& report, QWidget* parent = nullptr);

// Shows the preview as a modal window and returns when it closes. The modal
// window runs its own event loop: timers, sockets and other windows' updates
// are served meanwhile.
void execPreview(const Report& report, QWidget* parent = nullptr);

// How the programs show a report: the modal preview (execPreview), unless a
// test has put a viewer of its own in its place (testing/caught_reports.h).
void showReport(const Report& report, QWidget* parent = nullptr);

using ReportViewer = std::function<void(const Report&, QWidget* parent)>;
// Replaces the preview of showReport; an empty viewer restores it.
void setReportViewer(ReportViewer viewer);

}  // namespace vexo::report
