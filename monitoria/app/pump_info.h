#pragma once
// The texts the pump information window shows for a pump and its nozzles,
// and that the pump report prints from the open window.
#include <QString>
#include <array>
#include <optional>

namespace vexo::monitoria {

class TBico;
class TBomba;

struct NozzleInfoTexts {
  QString product;
  QString price;          // "R$ 5,790"
  QString closingLitres;  // "1.234,567"
  QString closingMoney;   // "R$ 7.148,20"
  QString saleTime;       // the last sale's date and time and a blank; empty before a sale
  QString saleLitres;
  QString saleAmount;
};

struct PumpInfoTexts {
  QString caption;  // " Bomba 01:"
  QString stateText;
  char state = '7';
  QString nozzleCount;
  QString attendant;     // "3 - Ana"
  QString closingTotal;  // the closing amounts of the nozzles summed
  QString lastNozzle;    // "Bico 01"; empty before a sale
  QString lastSaleTime;
  QString lastAuthorisation;
  bool autoAuthorise = false;
  // Nozzles 1 to 4 by number; none where the pump has no such nozzle.
  std::array<std::optional<NozzleInfoTexts>, 4> nozzles;
};

NozzleInfoTexts nozzleInfoTexts(const TBico& nozzle);
PumpInfoTexts pumpInfoTexts(const TBomba& pump);

// "Bico 0" + the nozzle number, as the monitor names the nozzle of a sale.
QString nozzleName(int nozzle);

}  // namespace vexo::monitoria
