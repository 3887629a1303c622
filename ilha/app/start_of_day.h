#pragma once
// "Início do Dia": the Bematech FI II printer writes its record-60 reports
// into the report file beside the program, the island reads them back
// through the SINTEGRA library, and the printer's day is opened.
#include <QString>

#include "ilha/printer/bematech_fi2_driver.h"

namespace vexo::ilha {

// What was read back from the report file (the start of the day keeps
// none of it; tests look at it).
struct StartOfDayReading {
  QString master;         // the record 60M line
  int analyticCount = 0;  // records 60A read
  bool dayOpened = false;
};

// The report file: the program's directory + "retorno.txt".
QString record60ReportFile();

StartOfDayReading IniciodeDia(BematechFi2Driver& driver, int model, const QString& reportFile = record60ReportFile());

}  // namespace vexo::ilha
