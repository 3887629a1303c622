#pragma once
// What the state legend says of each pump state: the legend window's eight
// boxes and the legend report's eight lines.
#include <QString>
#include <vector>

#include "monitoria/app/state_pictures.h"

namespace vexo::monitoria {

struct LegendEntry {
  StatePicture picture;
  QString name;
  QString description;
  QString doubleClick;  // the report's line on the double click; empty in the window
};

std::vector<LegendEntry> legendWindowEntries();
std::vector<LegendEntry> legendReportEntries();

}  // namespace vexo::monitoria
