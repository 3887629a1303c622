#include "platform/report/preview.h"

#include "platform/report/render.h"

#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

namespace vexo::report {

namespace {

constexpr int kFrame = 8, kTitleBar = 32;  // room for a window manager's frame

// 900 x 1000 where the screen allows it; on a smaller one (the forecourt's
// 1024 x 768) what it leaves beside the frame, so the preview's tool bar
// and its buttons are never off the screen.
QRect previewPlace(QWidget* parent) {
  const QSize wanted(900, 1000);
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (!screen) return QRect(QPoint(), wanted);
  const QRect area = screen->availableGeometry();
  const QSize size = wanted.boundedTo(area.size() - QSize(2 * kFrame, kTitleBar + kFrame));
  // Centred on the screen, frame included.
  const QPoint corner(area.x() + (area.width() - size.width() - 2 * kFrame) / 2,
                      area.y() + (area.height() - size.height() - kTitleBar - kFrame) / 2);
  return QRect(corner, size);
}

QPrintPreviewDialog* makePreview(const Report& report, QWidget* parent) {
  auto* dialog = new QPrintPreviewDialog(parent);
  QPrinter* printer = dialog->printer();  // owned by the dialog
  printer->setResolution(1200);           // the metrics of the print, not of the screen
  preparePrinter(*printer, report);
  dialog->setWindowTitle(report.caption);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const QRect place = previewPlace(parent);
  dialog->resize(place.size());
  dialog->move(place.topLeft());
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

}  // namespace vexo::report
