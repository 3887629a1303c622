#pragma once
// One finished fueling of one nozzle, in the concentrator's units, and the
// interface that records a finished sale.
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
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
// all of them or none. Throws on failure, having written nothing.
//
// A sale read again may have been recorded already (`mayBeRecorded`: its
// confirmation failed, its recording failed without knowing whether the
// commit went through, or it waited at the concentrator when the monitor
// started). A fueling of such a sale whose nozzle's last record holds
// everything it carries (fuel, litres, amount, price, closing totals) is
// not recorded again. Any other sale is new, however much it looks like
// the one before (a 0 mL sale, totals the concentrator reports late).
class FuelingRecorder {
 public:
  virtual ~FuelingRecorder() = default;
  virtual void record(const std::vector<Fueling>& sale, bool mayBeRecorded) = 0;
};

// A failure the user was told of already (the database is still out of
// reach): it ends the pump's step without another box.
class AlreadyReported : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vexo::monitoria
