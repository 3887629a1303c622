#pragma once
// One finished fueling of one nozzle, in the concentrator's units, and the
// interface that records a finished sale.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vexo::monitoria {

struct Fueling {
  int pump = 0;        // ID_BOMBA
  int nozzle = 0;      // ID_BICO
  int attendant = 0;   // COD_FRENTISTA of the pump; 0: none
  int product = 0;     // ID_PRODUTOS, the fuel's number at the concentrator
  int productCode = 0;  // COD_PRODUTOS
  QString productName;  // PRODUTOS.NOME
  QString unit;         // PRODUTOS.APR_UND
  std::optional<int> tank;  // ID_TANQUE of the nozzle's tank; none when it has no tank
  int priceLevel = 1;
  std::int64_t volumeTotal = 0;  // closing total, thousandths of a litre
  std::int64_t moneyTotal = 0;   // closing total, cents
  std::int64_t millilitres = 0;  // the sale
  std::int64_t cents = 0;
  int price = 0;  // thousandths per litre, delivered with the closing totals
};

// Records the fuelings of one sale, one per nozzle that sold its product:
// all of them or none. A fueling whose nozzle's last record already holds
// its closing totals was recorded before and is not recorded again. Throws
// on failure, having written nothing.
class FuelingRecorder {
 public:
  virtual ~FuelingRecorder() = default;
  virtual void record(const std::vector<Fueling>& sale) = 0;
};

}  // namespace vexo::monitoria
