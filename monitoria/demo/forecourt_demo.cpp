/*
 * Registers a demo forecourt in a station database and writes the concentrator simulator's
 * configuration from the station's registrations. registerDemoForecourt works in one transaction:
 * it finds or registers fuels, a tank per fuel and attendants, then inserts four pumps and their
 * nozzles. lastClosingTotals reads each nozzle's latest BICOENC row, and simulatorConfig turns a
 * StationSetup plus those totals into text with a [concentrator] section, one [fuel N] section per
 * fuel and one [pump N] section per pump. Product numbers outside 1..64 are left out both of the
 * fuel list registerDemoForecourt uses and of the configuration text.
 */
#include "monitoria/demo/forecourt_demo.h"

#include <algorithm>
#include <sstream>

#include "shared/db/transaction.h"

namespace vexo::monitoria::demo {
namespace {

// The concentrator's fuels: 1..64.
bool simulated(int product) { return product >= 1 && product <= 64; }

// The price is taken in thousandths and clamped to 0..9999. For example, 5.790 gives 5790, while
// 12.5 would give 12500 and is clamped to 9999.
int thousandths(const Decimal& price) { return int(std::clamp<std::int64_t>(price.rescaled(3).units(), 0, 9999)); }

// Runs an insert with a returning clause and gives the first returned column as an int.
int key(db::Transaction& tr, const QString& sql, const db::Params& params) {
  return tr.executeReturning(sql, params)[0].toInt();
}

// The codes come in ID_PRODUTOS order. registerDemoForecourt picks fuels by their place in this
// list, so the order decides which fuel each nozzle gets.
std::vector<int> fuelCodes(db::Transaction& tr) {
  std::vector<int> codes;
  for (const db::Row& r : tr.select("select COD_PRODUTOS, ID_PRODUTOS from PRODUTOS where TIPO_PRODUTO = 1 "
                                    "order by ID_PRODUTOS"))
    if (simulated(r["ID_PRODUTOS"].toInt())) codes.push_back(r["COD_PRODUTOS"].toInt());
  return codes;
}

void registerFuels(db::Transaction& tr) {
  const struct {
    int product;
    const char* name;
    const char* price;
  } fuels[] = {{1, "Gasolina Comum", "5.790"}, {2, "Etanol", "3.990"}, {3, "Diesel S10", "5.990"}};
  // The returned product code is not needed here; fuelCodes reads the codes back afterwards.
  for (const auto& f : fuels)
    key(tr,
        "insert into PRODUTOS (REFERENCIA, NOME, ID_PRODUTOS, TIPO_PRODUTO, PRC_VENDA, EST_ATUAL, EST_MIN, "
        "ENABLE_NUMSERIE, APR_UND) values (:ref, :nome, :id, 1, :preco, 30000, 0, 0, 'LT') returning COD_PRODUTOS",
        {{"ref", QString("COMB%1").arg(f.product)},
         {"nome", f.name},
         {"id", f.product},
         {"preco", *Decimal::parse(f.price)}});
}

// The tank of each fuel, registering one where the fuel has none.
std::map<int, int> tanksOf(db::Transaction& tr, const std::vector<int>& fuels) {
  std::map<int, int> tanks;
  // With several tanks for one fuel, emplace keeps the first in ID_TANQUE order.
  for (const db::Row& r : tr.select("select COD_TANQUE, COD_PRODUTOS from TANQUE order by ID_TANQUE"))
    if (!r["COD_PRODUTOS"].isNull()) tanks.emplace(r["COD_PRODUTOS"].toInt(), r["COD_TANQUE"].toInt());
  // New tanks are numbered on from the highest ID_TANQUE. An empty table gives 0, so the first new
  // tank is 1.
  int number = tr.scalar("select coalesce(max(ID_TANQUE), 0) from TANQUE").toInt();
  for (int fuel : fuels)
    if (!tanks.count(fuel))
      tanks[fuel] = key(tr,
                        "insert into TANQUE (ID_TANQUE, LITROS, LITROS_ATUAL, COD_PRODUTOS) "
                        "values (:id, 30000, 30000, :prod) returning COD_TANQUE",
                        {{"id", ++number}, {"prod", fuel}});
  return tanks;
}

std::vector<int> attendantCodes(db::Transaction& tr) {
  std::vector<int> codes;
  for (const db::Row& r : tr.select("select COD_FRENTISTA from FRENTISTA where COD_FRENTISTA > 0 order by 1"))
    codes.push_back(r[0].toInt());
  // Existing attendants are used as they are. Only an empty list leads to two being registered,
  // with IDs 1 and 2.
  if (!codes.empty()) return codes;
  int number = 0;
  for (const char* name : {"Ana Souza", "Bruno Lima"})
    codes.push_back(key(tr, "insert into FRENTISTA (ID_FRENTISTA, NOME) values (:id, :nome) returning COD_FRENTISTA",
                        {{"id", ++number}, {"nome", name}}));
  return codes;
}

}  // namespace

// For each (pump, nozzle), the row with the greatest COD_BICOENC is chosen before the null checks
// apply. If that latest row has null totals, the nozzle is left out rather than falling back to an
// earlier row. Litres in thousandths become millilitres, so 845.000 gives 845000, and money in
// hundredths becomes cents.
TotalsByNozzle lastClosingTotals(const db::Attachment& database) {
  db::Transaction tr(database);
  TotalsByNozzle totals;
  for (const db::Row& r : tr.select("select ID_BOMBA, ID_BICO, ENC_LITROS, ENC_DINHEIRO from BICOENC b "
                                    "where COD_BICOENC = (select max(COD_BICOENC) from BICOENC l "
                                    "where l.ID_BOMBA = b.ID_BOMBA and l.ID_BICO = b.ID_BICO) "
                                    "and b.ID_BOMBA > 0 and b.ENC_LITROS is not null and b.ENC_DINHEIRO is not null"))
    totals[{r["ID_BOMBA"].toInt(), r["ID_BICO"].toInt()}] = {r["ENC_LITROS"].toDecimal().rescaled(3).units(),
                                                             r["ENC_DINHEIRO"].toDecimal().rescaled(2).units()};
  tr.commit();
  return totals;
}

bool registerDemoForecourt(const db::Attachment& database) {
  db::Transaction tr(database);
  // Any BOMBA row ends the registration: the transaction is rolled back and nothing is written.
  if (tr.scalar("select count(*) from BOMBA").toInt() > 0) {
    tr.rollback();
    return false;
  }
  std::vector<int> fuels = fuelCodes(tr);
  // Fuels are registered only when none with IDs 1..64 exist. The list is then read again to get
  // their generated codes.
  if (fuels.empty()) {
    registerFuels(tr);
    fuels = fuelCodes(tr);
  }
  const std::map<int, int> tanks = tanksOf(tr, fuels);
  const std::vector<int> attendants = attendantCodes(tr);
  // The nozzles of each pump, as places in the fuel list.
  const std::vector<std::vector<std::size_t>> pumps = {{0, 1}, {0, 1}, {0, 2}, {2}};
  for (std::size_t p = 0; p < pumps.size(); ++p) {
    const int pump =
        key(tr,
            "insert into BOMBA (ID_BOMBA, COD_FRENTISTA, QNT_BICO, AUTO_AUTORIZA) "
            "values (:id, :fr, :qnt, 1) returning COD_BOMBA",
            {{"id", int(p + 1)}, {"fr", attendants[p % attendants.size()]}, {"qnt", int(pumps[p].size())}});
    for (std::size_t j = 0; j < pumps[p].size(); ++j) {
      const int fuel = fuels[pumps[p][j] % fuels.size()];
      key(tr,
          "insert into BICO (COD_BOMBA, ID_BICO, COD_PRODUTOS, COD_TANQUE, COD_FRENTISTA) "
          "values (:bomba, :id, :prod, :tanque, -1) returning COD_BICO",
          {{"bomba", pump}, {"id", int(j + 1)}, {"prod", fuel}, {"tanque", tanks.at(fuel)}});
    }
  }
  tr.commit();
  return true;
}

std::string simulatorConfig(const StationSetup& station, const TotalsByNozzle& totals, const Traffic& traffic) {
  std::ostringstream out;
  out << "; The station's forecourt for the concentrator simulator, written by forecourt-demo-setup\n"
      << "[concentrator]\naddress = 127.0.0.1\nport = " << traffic.port
      << "\ncustomers_per_minute = " << traffic.customersPerMinute
      << "\nflow_ml_per_second = " << traffic.flowMlPerSecond << "\npatience_seconds = " << traffic.patienceSeconds
      << "\n";
  int firstFuel = 0;
  for (const FuelSetup& fuel : station.fuels) {
    if (!simulated(fuel.product)) continue;
    if (!firstFuel) firstFuel = fuel.product;
    const int price = thousandths(fuel.price);
    // price2 is 100 thousandths below price1 and never below 0. For example, 5790 gives 5690.
    out << "\n[fuel " << fuel.product << "]\nname = " << fuel.name.toStdString() << "\nprice1 = " << price
        << "\nprice2 = " << std::max(0, price - 100) << "\n";
  }
  // Without a fuel in 1..64, the text holds only the [concentrator] section.
  if (!firstFuel) return out.str();  // no fuel the concentrator knows: the simulator's own forecourt

  std::map<int, std::map<int, int>> nozzles;  // pump -> nozzle -> fuel
  for (const NozzleSetup& n : station.nozzles)
    if (simulated(n.product) && n.nozzle >= 1 && n.nozzle <= 4 && n.pump >= 1 && n.pump <= 99)
      nozzles[n.pump][n.nozzle] = n.product;
  // Sections run from pump 1 to the highest pump, so numbers between registered pumps get sections
  // too.
  const int lastPump = nozzles.empty() ? 0 : nozzles.rbegin()->first;
  for (int pump = 1; pump <= lastPump; ++pump) {
    const auto& own = nozzles[pump];
    // A pump without kept nozzles gets a single nozzle. Any nozzle number below the highest one
    // that has no fuel gets firstFuel.
    const int lastNozzle = own.empty() ? 1 : own.rbegin()->first;
    std::ostringstream fuels, volumes, money;
    for (int j = 1; j <= lastNozzle; ++j) {
      const char* comma = j > 1 ? ", " : "";
      auto fuel = own.find(j);
      auto total = totals.find({pump, j});
      // A nozzle with no recorded totals starts at zero millilitres and zero cents.
      const NozzleTotals t = total == totals.end() ? NozzleTotals{} : total->second;
      fuels << comma << (fuel == own.end() ? firstFuel : fuel->second);
      volumes << comma << t.millilitres;
      money << comma << t.cents;
    }
    out << "\n[pump " << pump << "]\nnozzles = " << fuels.str() << "\nvolume_totals = " << volumes.str()
        << "\nmoney_totals = " << money.str() << "\n";
  }
  return out.str();
}

}  // namespace vexo::monitoria::demo
