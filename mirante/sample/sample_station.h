#pragma once
// Sample rows of a station, for the web monitor's tests, its benchmark and
// the demo: registrations (attendants, fuels, shop products, tanks, pumps,
// nozzles) and movement (fuelings in BICOENC as the forecourt monitor
// records them, island sales in PEDIDOS and PEDIDOS_ITENS).
#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "shared/db/db.h"
#include "base/text/decimal.h"

namespace vexo::mirante::sample {

struct Fueling {
  int pump = 1;         // ID_BOMBA
  int nozzle = 1;       // ID_BICO
  int attendant = 1;    // COD_FRENTISTA (a code with no FRENTISTA row is allowed)
  int product = 1;      // ID_PRODUTOS, the fuel's concentrator number
  QString productName;  // PRODUTOS_DESC
  Decimal litres;
  Decimal price;
  Decimal money;
  db::Value at;  // DATAHORA: a QDateTime, or a text for finer than milliseconds
  int tank = 1;  // ID_TANQUE
};

struct SaleItem {
  int product = 0;  // COD_PRODUTOS (for a fuel line, its concentrator number)
  QString name;     // PRODUTO
  Decimal price;    // PRC_VENDA
  Decimal quantity;
  Decimal subtotal;
};

// Prepared inserts on one transaction.
class Writer {
 public:
  explicit Writer(db::Transaction& transaction);
  void attendant(int code, const QString& name);
  void fueling(const Fueling& f);
  // One island coupon (PEDIDOS, MODELO_NF "2D") with its items, all
  // stamped `at`.
  void sale(const db::Value& at, const std::vector<SaleItem>& items);

 private:
  db::Transaction& transaction_;
  std::optional<db::Statement> fueling_, order_, item_;
};

// The registrations of a small station: three attendants, four fuels in
// four tanks, four pumps of two nozzles, and a few shop products. They carry
// their own keys, so every generator is then moved past its table's keys.
void registerStation(db::Transaction& transaction);

// Moves each table's key generator (G + key column) up to the table's
// largest key, so the next insert that asks the generator gets a free key.
// Generators already past their keys stay where they are.
void advanceGenerators(db::Transaction& transaction);

// `days` days of movement from `firstDay`, between 06:00 and 22:00:
// fuelings spread over the pumps, nozzles and attendants (some by an
// attendant who is not registered), and island coupons with shop and fuel
// lines. The same seed gives the same rows.
struct MovementPlan {
  QDate firstDay;
  int days = 7;
  int fuelingsPerDay = 150;
  int saleItemsPerDay = 60;
  unsigned seed = 1;
};
struct Movement {
  int fuelings = 0;
  int saleItems = 0;
};
using Progress = std::function<void(int done, int total)>;
Movement addMovement(db::Transaction& transaction, const MovementPlan& plan, const Progress& progress = {});

}  // namespace vexo::mirante::sample
