#pragma once
// A sales listing as the back office prints it, over generated rows: the
// sample that the rendering tests and the benchmark print.
#include "platform/report/report.h"

#include <memory>

namespace vexo::report::sample {

struct SaleRow {
  QString reference, product, price, quantity;
  qint64 subtotal;  // centavos
};

std::shared_ptr<std::vector<SaleRow>> sampleRows(int count);
qint64 totalOf(const std::vector<SaleRow>& rows);
// Brazilian money text ("1.234,56"); the programs use the station's formatter.
QString money(qint64 cents);
Report salesReport(std::shared_ptr<std::vector<SaleRow>> rows, const QString& logoPath = {});

}  // namespace vexo::report::sample
