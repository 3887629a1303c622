#pragma once
// The station's pumps, nozzles and fuels as the monitor reads them once at
// start: every registered pump, held by its number, and every nozzle of it
// whose product is a fuel.
//
//   StationSetup station = loadStation(dm.IBDatabase1());
//   addStation(zelt, station);
//
// Look-ups never borrow another row's values: a pump whose attendant is not
// registered has attendant 0 and no name; a nozzle whose tank is not
// registered has no tank; a nozzle whose product is not a registered fuel
// (or whose pump is not registered) is left out.
#include <QString>
#include <vector>

#include "monitoria/forecourt/bico.h"
#include "monitoria/forecourt/bomba.h"
#include "shared/db/connection.h"
#include "base/text/decimal.h"

namespace vexo::monitoria {

class TZelt;

struct FuelSetup {
  int productCode = 0;  // COD_PRODUTOS
  int product = 0;      // ID_PRODUTOS, the fuel's number at the concentrator
  QString name;         // NOME
  int color = 0;        // COR
  Decimal price;        // PRC_VENDA, per litre
  QString unit;         // APR_UND
};

struct StationSetup {
  std::vector<PumpSetup> pumps;      // by ID_BOMBA
  std::vector<NozzleSetup> nozzles;  // by pump and nozzle number
  std::vector<FuelSetup> fuels;      // by ID_PRODUTOS
};

// Reads the registrations in one short snapshot of what is committed now.
StationSetup loadStation(const db::Attachment& database);
// The fuels (TIPO_PRODUTO 1) as committed now: what the prices are
// programmed from.
std::vector<FuelSetup> readFuels(const db::Attachment& database);

// Adds the pumps, then their nozzles.
void addStation(TZelt& zelt, const StationSetup& station);

}  // namespace vexo::monitoria
