#include "ilha/app/start_of_day.h"

#include <array>

#include "ilha/printer/printer_settings.h"
#include "platform/sintegra/record60_report.h"

namespace vexo::ilha {

QString record60ReportFile() { return programDirectoryText() + "/retorno.txt"; }

StartOfDayReading IniciodeDia(BematechFi2Driver& driver, int model, const QString& reportFile) {
  // The file name passes as a short string of at most 255 characters.
  const QString file = reportFile.left(255);
  const QString layout = sintegra::kRecord60Layout;
  StartOfDayReading reading;
  driver.R60M_Bematech_Fi2();  // its result is not tested: the reading says what came
  std::array<QString, 13> master;
  reading.master = sintegra::Registro60M_ECF(file, layout, master);
  if (driver.R60A_Bematech_Fi2()) {
    const int count = sintegra::Registro60A_Qnt(file, layout);
    for (int i = 0; i < count; ++i) {
      std::array<QString, 7> entry;
      sintegra::Registro60A_ECF(file, layout, i, entry);
      ++reading.analyticCount;
    }
  }
  if (model == kBematechFi2) reading.dayOpened = driver.Abre_Dia_Bematech_Fi2();
  return reading;
}

}  // namespace vexo::ilha
