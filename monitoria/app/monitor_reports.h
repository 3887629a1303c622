#pragma once
// The monitor's three reports, filled from memory (the pump objects or the
// open pump information window), never from the database: the state legend,
// the closing readings of one pump and those of all pumps.
//
//   report::showReport(allPumpsReport(monitor), this);   // the preview, modal
#include <QString>
#include <vector>

#include "monitoria/app/pump_info.h"
#include "platform/report/report.h"

class QWidget;

namespace vexo::monitoria {

class TZelt;

// One line of the report of all pumps: the name column and the value column.
struct ReadingLine {
  QString name;
  QString value;
  bool heading = false;  // a pump's line, a sub-total or the total
};

// Every pump in number order with its nozzles' closing readings (those last
// read in this run; 0 before any), a sub-total per pump and the total.
std::vector<ReadingLine> closingReadingsLines(const TZelt& monitor);

report::Report allPumpsReport(const TZelt& monitor);
report::Report legendReport(const QString& logoPath);
report::Report pumpReport(const PumpInfoTexts& pump, const QString& logoPath);

}  // namespace vexo::monitoria
