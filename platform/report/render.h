#pragma once
// Painting of laid-out pages with QPainter: onto a printer, into a PDF file
// or onto images. Each output lays the report out again with its own device's
// text measures, so every output is a fresh run with fresh totals.
#include "platform/report/layout.h"

#include <QPaintDevice>

class QPainter;
class QPrinter;

namespace vexo::report {

// Text measures of a paint device (a printer, a PDF writer, an image).
class DeviceMetrics final : public TextMetrics {
 public:
  explicit DeviceMetrics(const QPaintDevice* device) : device_(device) {}
  double lineHeight(const Font& font) const override;
  double width(const Font& font, const QString& text) const override;

 private:
  const QPaintDevice* device_;
};

// Paints one page; the painter's origin is the paper's top-left corner.
void paintPage(QPainter& painter, const Page& page);

// Every page as an image at the given resolution (for screenshots and checks).
std::vector<QImage> renderImages(const Report& report, double dpi = 150);

// Writes the report to a PDF file; the file appears whole or not at all.
bool writePdf(const Report& report, const QString& path, QString* error = nullptr);

// Gives a new printer the report's paper, orientation and document name.
void preparePrinter(QPrinter& printer, const Report& report);

// Prints on a prepared printer, honouring the paper and orientation chosen
// there and its page range. Returns the number of pages printed, -1 when the
// printer could not start.
int printTo(QPrinter& printer, const Report& report);

}  // namespace vexo::report
