#pragma once
// The point-of-sale settings that the island's main window reads once, when
// it is created, and keeps for the whole run: the printer settings of the
// dispatcher, the point of sale and the default tax name of the sale lines.
#include <QString>

#include "ilha/printer/printer_settings.h"
#include "shared/config/config_file.h"

namespace vexo::ilha {

struct IslandSettings {
  PrinterSettings printer;
  int codPdv = 0;          // [ECF] CodPDV: this point of sale
  QString defaultTaxName;  // [ECF] DefTNome: the tax of products without their own
  QString stationName;     // the logo label's text
};

IslandSettings readIslandSettings(const Config& config);

}  // namespace vexo::ilha
