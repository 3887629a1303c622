/*
 * Builds the island's settings from the configuration, each key with its own default when absent;
 * a missing CodPDV gives point of sale 0.
 */
#include "ilha/app/island_settings.h"

namespace vexo::ilha {

IslandSettings readIslandSettings(const Config& config) {
  IslandSettings s;
  s.printer = readPrinterSettings(config);
  s.codPdv = int(config.readInteger("ECF", "CodPDV", 0));
  s.defaultTaxName = config.readString("ECF", "DefTNome", "T01");
  s.stationName = config.readString("MIRANTE", "NomePosto", "Posto de Combustível");
  return s;
}

}  // namespace vexo::ilha
