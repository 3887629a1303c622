#include "platform/report/preview.h"

#include "platform/report/render.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace vexo::report {

namespace {

QPrintPreviewDialog* makePreview(const Report& report, QWidget* parent) {
  auto* dialog = new QPrintPreviewDialog(parent);
  QPrinter* printer = dialog->printer();  // owned by the dialog
  printer->setResolution(1200);           // the metrics of the print, not of the screen
  preparePrinter(*printer, report);
  dialog->setWindowTitle(report.caption);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->resize(900, 1000);
  // Called for the preview and again for printing: each call is a fresh run.
  QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                   [report](QPrinter* target) { printTo(*target, report); });
  return dialog;
}

ReportViewer& viewer() {
  static ReportViewer v;
  return v;
}

}  // namespace

QPrintPreviewDialog* openPreview(const Report& report, QWidget* parent) {
  QPrintPreviewDialog* dialog = makePreview(report, parent);
  dialog->setWindowModality(Qt::NonModal);
  dialog->show();
  return dialog;
}

void execPreview(const Report& report, QWidget* parent) { makePreview(report, parent)->exec(); }

void setReportViewer(ReportViewer v) { viewer() = std::move(v); }

void showReport(const Report& report, QWidget* parent) {
  if (viewer()) viewer()(report, parent);
  else execPreview(report, parent);
}

bool printWithDialog(const Report& report, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  preparePrinter(printer, report);
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(report.caption);
  if (dialog.exec() != QDialog::Accepted) return false;
  return printTo(printer, report) > 0;
}

}  // namespace vexo::report
