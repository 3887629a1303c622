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
  int pump = 0;             // ID_BOMBA
  int nozzle = 0;           // ID_BICO
  int attendant = 0;        // COD_FRENTISTA of the pump; 0: none
  int product = 0;          // ID_PRODUTOS, the fuel's number at the concentrator
  int productCode = 0;      // COD_PRODUTOS
  QString productName;      // PRODUTOS.NOME
  QString unit;             // PRODUTOS.APR_UND
  std::optional<int> tank;  // ID_TANQUE of the nozzle's tank; none when it has no tank
  int priceLevel = 1;
  std::int64_t volumeTotal = 0;  // closing total, thousandths of a litre
  std::int64_t moneyTotal = 0;   // closing total, cents
  std::int64_t millilitres = 0;  // the sale
  std::int64_t cents = 0;
  int price = 0;  // thousandths per litre, delivered with the closing totals
};

// Takes the finished sales of the pumps to the database: the fuelings of
// one sale (one per nozzle that sold its product) are recorded all or none.
//
// A sale read again may have been recorded already (`mayBeRecorded`: it
// waited at the concentrator when the monitor started, or an attempt to
// record it was cut off with the connection). A fueling of such a sale
// whose nozzle's last record holds everything it carries (fuel, litres,
// amount, price, closing totals) is not recorded again, unless it sold
// 0 mL: such a sale leaves the totals as they were and cannot be told from
// the one before, so it is recorded (a doubled 0 mL row rather than a lost
// sale). Any other sale is new, however much it looks like the one before.
class FuelingRecorder {
 public:
  virtual ~FuelingRecorder() = default;
  // Takes the pump's sale. True when it is recorded by the time this
  // returns; false while it is still to be recorded (recorded() tells when
  // it is). Throws when the sale cannot be taken, having written nothing.
  virtual bool record(const std::vector<Fueling>& sale, bool mayBeRecorded) = 0;
  // Whether the sale the pump handed over last is recorded now.
  virtual bool recorded(int pump) = 0;
  // What went wrong since the last look, for the user: one notice per
  // pump and failure (pump 0: the database as a whole), shown without
  // holding the poll.
  struct Notice {
    int pump = 0;
    QString text;
  };
  virtual std::vector<Notice> takeNotices() { return {}; }
};

}  // namespace vexo::monitoria
