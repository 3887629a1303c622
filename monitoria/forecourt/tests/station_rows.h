#pragma once
// Registrations written straight into a test database: attendants, fuels
// and shop products, tanks, pumps and nozzles. Each returns the row's key.
#include <QString>
#include <optional>

#include "shared/db/transaction.h"
#include "base/text/decimal.h"

namespace vexo::monitoria::testing {

inline Decimal dec(const char* text) { return *Decimal::parse(text); }

class StationRows {
 public:
  explicit StationRows(db::Transaction& tr) : tr_(tr) {}

  int attendant(const QString& name) {
    return key("insert into FRENTISTA (ID_FRENTISTA, NOME) values (:id, :nome) returning COD_FRENTISTA",
               {{"id", ++serial_}, {"nome", name}});
  }
  // A fuel (concentrator number `product`) or, with `fuel` false, a shop product.
  int product(int product, const QString& name, const char* price, const char* stock, bool fuel = true,
              const QString& unit = "LT") {
    return key(
        "insert into PRODUTOS (REFERENCIA, NOME, ID_PRODUTOS, TIPO_PRODUTO, PRC_VENDA, EST_ATUAL, EST_MIN, "
        "ENABLE_NUMSERIE, APR_UND) values (:ref, :nome, :id, :tipo, :preco, :estoque, 0, 0, :und) "
        "returning COD_PRODUTOS",
        {{"ref", "REF" + QString::number(++serial_)},
         {"nome", name},
         {"id", product},
         {"tipo", fuel ? 1 : 0},
         {"preco", dec(price)},
         {"estoque", dec(stock)},
         {"und", unit}});
  }
  int tank(int number, int productCode, const char* volume) {
    return key(
        "insert into TANQUE (ID_TANQUE, LITROS, LITROS_ATUAL, COD_PRODUTOS) values (:id, 30000, :vol, :prod) "
        "returning COD_TANQUE",
        {{"id", number}, {"vol", dec(volume)}, {"prod", productCode}});
  }
  int pump(int number, std::optional<int> attendant, int nozzles, std::optional<int> autoAuthorise = 1) {
    return key(
        "insert into BOMBA (ID_BOMBA, COD_FRENTISTA, QNT_BICO, AUTO_AUTORIZA) values (:id, :fr, :qnt, :auto) "
        "returning COD_BOMBA",
        {{"id", number}, {"fr", attendant}, {"qnt", nozzles}, {"auto", autoAuthorise}});
  }
  // A tank or product of -1 names no row, as a new nozzle of the registration has.
  int nozzle(int pumpCode, int number, int productCode, int tankCode) {
    return key(
        "insert into BICO (COD_BOMBA, ID_BICO, COD_PRODUTOS, COD_TANQUE, COD_FRENTISTA) "
        "values (:bomba, :id, :prod, :tanque, -1) returning COD_BICO",
        {{"bomba", pumpCode}, {"id", number}, {"prod", productCode}, {"tanque", tankCode}});
  }

 private:
  int key(const QString& sql, const db::Params& params) { return tr_.executeReturning(sql, params)[0].toInt(); }

  db::Transaction& tr_;
  int serial_ = 0;
};

// A committed station of pumps 1..`pumps`, each authorised automatically,
// attended by Ana and with one nozzle of Gasolina Comum (fuel 1) from tank 1.
inline void oneFuelStation(db::Attachment& db, int pumps, const char* stock = "1000") {
  db::Transaction tr(db);
  StationRows rows(tr);
  const int gasolina = rows.product(1, "Gasolina Comum", "5.790", stock);
  const int tank = rows.tank(1, gasolina, "100000");
  const int ana = rows.attendant("Ana");
  for (int number = 1; number <= pumps; ++number) rows.nozzle(rows.pump(number, ana, 1, 1), 1, gasolina, tank);
  tr.commit();
}

}  // namespace vexo::monitoria::testing
