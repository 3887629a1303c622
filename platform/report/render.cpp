/*
 * Paints laid-out pages with QPainter onto images, a PDF file or a printer. Each output wraps its
 * own paint device in DeviceMetrics, calls layOut with it, and then calls paintPage for each page.
 * paintPage converts millimetres to device pixels with Scale and draws each Item by its kind.
 * printTo first takes the paper and orientation from the printer through onPaper, then skips pages
 * outside the chosen range. writePdf writes through QSaveFile, so the file is replaced only on
 * commit.
 */
#include "platform/report/render.h"

#include "platform/report/fonts.h"

#include <QFontMetricsF>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace vexo::report {

namespace {

constexpr double kMmPerInch = 25.4;

// For example, 1200 px at 1200 dpi is 1200 * 25.4 / 1200 = 25.4 mm.
double pxToMm(double px, int dpi) { return px * kMmPerInch / dpi; }

// QPainter coordinates of the page in device pixels, from millimetres.
class Scale {
 public:
  // Uses the device's logical dpi on each axis, so at 150 dpi one millimetre is 150 / 25.4 ≈ 5.906
  // px.
  explicit Scale(const QPaintDevice* device)
      : x_(device->logicalDpiX() / kMmPerInch), y_(device->logicalDpiY() / kMmPerInch) {}
  QRectF operator()(const QRectF& mm) const { return {mm.x() * x_, mm.y() * y_, mm.width() * x_, mm.height() * y_}; }
  double y(double mm) const { return mm * y_; }
  double x(double mm) const { return mm * x_; }

 private:
  double x_, y_;
};

void paintItem(QPainter& painter, const Item& it, const Scale& px) {
  QRectF r = px(it.rect);
  switch (it.kind) {
    case Item::Kind::Text:
      painter.setFont(qtFont(it.font));
      painter.setPen(it.color);
      painter.drawText(r, int(it.align), it.text);
      break;
    case Item::Kind::Lines: {
      painter.setFont(qtFont(it.font));
      painter.setPen(it.color);
      // Each memo line gets its own rect one lineHeight tall, so only the horizontal alignment is
      // kept and top alignment is forced. The layout has already wrapped and sliced the lines.
      int flags = int(it.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
      for (int i = 0; i < it.lines.size(); ++i)
        painter.drawText(QRectF(r.x(), r.y() + px.y(i * it.lineHeight), r.width(), px.y(it.lineHeight)), flags,
                         it.lines[i]);
      break;
    }
    case Item::Kind::Rule:
      // Expanding to at least 1 x 1 px keeps a zero-height or zero-width rule visible.
      painter.fillRect(QRectF(r.topLeft(), r.size().expandedTo(QSizeF(1, 1))), it.color);
      break;
    case Item::Kind::Box:
      if (it.fill.isValid()) painter.fillRect(r, it.fill);
      if (it.penWidth > 0) {
        double w = px.x(it.penWidth);
        painter.setPen(QPen(it.color, w));
        painter.setBrush(Qt::NoBrush);
        // QPainter centres the pen on the outline, so insetting by half the pen width keeps the
        // stroke inside the rect.
        painter.drawRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2));
      }
      break;
    case Item::Kind::Picture: {
      // Fits the image while keeping its aspect ratio. For example, a 200 x 100 image in a 50 x 50
      // rect draws at 50 x 25, and the default AlignCenter puts its top 12.5 px above the centre.
      QSizeF size = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
      double x = it.align & Qt::AlignRight  ? r.right() - size.width()
                 : it.align & Qt::AlignLeft ? r.left()
                                            : r.center().x() - size.width() / 2;
      double y = it.align & Qt::AlignBottom ? r.bottom() - size.height()
                 : it.align & Qt::AlignTop  ? r.top()
                                            : r.center().y() - size.height() / 2;
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(QRectF(QPointF(x, y), size), it.image);
      break;
    }
  }
}

// The report as the device will print it: the device's paper and orientation.
Report onPaper(const Report& report, const QPageLayout& paper) {
  Report r = report;
  r.page.size = paper.pageSize().id();
  r.page.orientation = paper.orientation();
  return r;
}

}  // namespace

double DeviceMetrics::lineHeight(const Font& font) const {
  // Line spacing in pixels is divided by the vertical dpi, while width uses the horizontal dpi.
  return pxToMm(QFontMetricsF(qtFont(font), device_).lineSpacing(), device_->logicalDpiY());
}

double DeviceMetrics::width(const Font& font, const QString& text) const {
  return pxToMm(QFontMetricsF(qtFont(font), device_).horizontalAdvance(text), device_->logicalDpiX());
}

void paintPage(QPainter& painter, const Page& page) {
  Scale px(painter.device());
  // save and restore hand the caller's pen, font and hints back unchanged.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  for (const Item& it : page.items) paintItem(painter, it, px);
  painter.restore();
}

std::vector<QImage> renderImages(const Report& report, double dpi) {
  // The 1 x 1 probe only gives DeviceMetrics a device with the wanted dpi. At 150 dpi, dots per
  // metre are 150 / 0.0254 rounded, which is 5906.
  QImage probe(1, 1, QImage::Format_RGB32);
  auto setDpi = [dpi](QImage& image) {
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
  };
  setDpi(probe);
  Layout layout = layOut(report, DeviceMetrics(&probe));
  const QSizeF paper = layout.paper;
  std::vector<QImage> images;
  for (const Page& page : layout.pages) {
    // Sizes are truncated: 210 mm at 150 dpi gives 1240.15, so the image is 1240 px wide.
    QImage image(QSize(int(paper.width() / kMmPerInch * dpi), int(paper.height() / kMmPerInch * dpi)),
                 QImage::Format_RGB32);
    setDpi(image);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page);
    painter.end();
    images.push_back(std::move(image));
  }
  return images;
}

bool writePdf(const Report& report, const QString& path, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  {
    QPdfWriter writer(&file);
    // Zero margins put the origin at the paper's corner, which is where Item coordinates start.
    writer.setPageLayout(QPageLayout(QPageSize(report.page.size), report.page.orientation, QMarginsF()));
    writer.setTitle(report.caption);
    writer.setCreator(QStringLiteral("Vexo-Posto"));
    QPainter painter(&writer);
    if (!painter.isActive()) return fail(QStringLiteral("could not start the PDF"));
    Layout layout = layOut(report, DeviceMetrics(&writer));
    for (size_t i = 0; i < layout.pages.size(); ++i) {
      if (i > 0) writer.newPage();
      paintPage(painter, layout.pages[i]);
    }
  }
  if (!file.commit()) return fail(file.errorString());
  return true;
}

void preparePrinter(QPrinter& printer, const Report& report) {
  printer.setFullPage(true);
  printer.setPageLayout(QPageLayout(QPageSize(report.page.size), report.page.orientation, QMarginsF()));
  printer.setDocName(report.caption);
}

int printTo(QPrinter& printer, const Report& report) {
  // Full-page mode is set again so that the origin is the paper corner on printers that
  // preparePrinter did not set up.
  printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&printer)) return -1;
  Layout layout = layOut(onPaper(report, printer.pageLayout()), DeviceMetrics(&printer));
  // Ranges apply only when the user picked a page range; otherwise they stay empty and every page
  // prints. Page numbers are 1-based.
  QPageRanges ranges = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
  int printed = 0;
  for (size_t i = 0; i < layout.pages.size(); ++i) {
    if (!ranges.isEmpty() && !ranges.contains(int(i) + 1)) continue;
    // A new page starts only between printed pages, so skipped pages leave no blank sheets.
    if (printed > 0) printer.newPage();
    paintPage(painter, layout.pages[i]);
    ++printed;
  }
  return printed;
}

}  // namespace vexo::report
