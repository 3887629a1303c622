#pragma once
// The report designs name Windows font families; each is drawn with the
// metric-compatible Liberation family installed with the station, so texts
// take the width the designs were made for.
#include "platform/report/report.h"

#include <QFont>

namespace vexo::report {

// "Arial" → "Liberation Sans", "Times New Roman" → "Liberation Serif",
// "Courier New" → "Liberation Mono"; other names stay as given.
QString installedFamily(const QString& family);

QFont qtFont(const Font& font);

}  // namespace vexo::report
