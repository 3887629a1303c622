/*
 * Reads the station's registrations into plain setup structs and hands them to the monitor.
 * loadStation runs every select in one read-only snapshot and commits it, then joins the rows in
 * memory through maps indexed by key. addStation adds the pumps before their nozzles. readFuels
 * reads only the fuels, in a snapshot of its own.
 */
#include "monitoria/forecourt/station.h"

#include <map>
#include <optional>

#include "monitoria/forecourt/zelt.h"
#include "shared/db/transaction.h"

namespace vexo::monitoria {
namespace {

// A read-only snapshot that ends as soon as the reading is done, so the
// monitor never holds on to an old view of the registrations.
db::TransactionOptions shortSnapshot() {
  auto options = db::TransactionOptions::concurrency();
  options.readOnly = true;
  return options;
}

std::vector<FuelSetup> fuelsIn(db::Transaction& tr) {
  std::vector<FuelSetup> fuels;
  for (const db::Row& r : tr.select("select COD_PRODUTOS, ID_PRODUTOS, NOME, COR, PRC_VENDA, APR_UND from PRODUTOS "
                                    "where TIPO_PRODUTO = 1 order by ID_PRODUTOS"))
    fuels.push_back({r["COD_PRODUTOS"].toInt(), r["ID_PRODUTOS"].toInt(), r["NOME"].toString(), r["COR"].toInt(),
                     r["PRC_VENDA"].toDecimal(), r["APR_UND"].toString()});
  return fuels;
}

// key column -> row, for the look-ups by key
std::map<int, db::Row> byKey(const std::vector<db::Row>& rows, const QString& key) {
  std::map<int, db::Row> index;
  for (const db::Row& r : rows)
    if (!r[key].isNull()) index.emplace(r[key].toInt(), r);
  return index;
}

template <typename T>
const T* find(const std::map<int, T>& index, const db::Value& key) {
  // A null column finds nothing instead of being read as a number.
  if (key.isNull()) return nullptr;
  auto it = index.find(key.toInt());
  return it == index.end() ? nullptr : &it->second;
}

}  // namespace

std::vector<FuelSetup> readFuels(const db::Attachment& database) {
  db::Transaction tr(database, shortSnapshot());
  auto fuels = fuelsIn(tr);
  tr.commit();
  return fuels;
}

StationSetup loadStation(const db::Attachment& database) {
  db::Transaction tr(database, shortSnapshot());
  auto pumps = tr.select(
      "select COD_BOMBA, ID_BOMBA, COD_FRENTISTA, QNT_BICO, AUTO_AUTORIZA from BOMBA "
      "order by ID_BOMBA");
  auto nozzles = tr.select(
      "select COD_BICO, COD_BOMBA, COD_FRENTISTA, COD_PRODUTOS, COD_TANQUE, ID_BICO from BICO "
      "order by COD_BOMBA, ID_BICO");
  auto attendants = byKey(tr.select("select COD_FRENTISTA, NOME from FRENTISTA"), "COD_FRENTISTA");
  auto tanks =
      byKey(tr.select("select COD_TANQUE, ID_TANQUE, COD_PRODUTOS from TANQUE order by ID_TANQUE"), "COD_TANQUE");
  StationSetup station;
  station.fuels = fuelsIn(tr);
  // All queries are done, so the snapshot ends here; the joins below work only on rows already
  // read.
  tr.commit();

  std::map<int, FuelSetup> fuels;
  // Indexed by COD_PRODUTOS, the code the nozzles refer to; the nozzle is given the fuel's
  // ID_PRODUTOS.
  for (const FuelSetup& f : station.fuels) fuels.emplace(f.productCode, f);
  std::map<int, int> pumpNumbers;  // COD_BOMBA -> ID_BOMBA

  for (const db::Row& r : pumps) {
    PumpSetup p;
    p.pump = r["ID_BOMBA"].toInt();
    p.nozzleCount = r["QNT_BICO"].toInt();
    if (const db::Row* attendant = find(attendants, r["COD_FRENTISTA"])) {
      // The code comes from the FRENTISTA row that was found, so an unregistered attendant leaves
      // the pump's defaults.
      p.attendantCode = (*attendant)["COD_FRENTISTA"].toInt();
      p.attendantName = (*attendant)["NOME"].toString();
    }
    p.autoAuthorise = r["AUTO_AUTORIZA"].toInt() != 0;
    // Nozzles name their pump by COD_BOMBA; this map turns that into the pump number the monitor
    // uses.
    pumpNumbers[r["COD_BOMBA"].toInt()] = p.pump;
    station.pumps.push_back(p);
  }

  for (const db::Row& r : nozzles) {
    const int* pump = find(pumpNumbers, r["COD_BOMBA"]);
    const FuelSetup* fuel = find(fuels, r["COD_PRODUTOS"]);
    // For example, a BICO row whose COD_PRODUTOS names a product outside TIPO_PRODUTO 1 finds no
    // fuel and is skipped.
    if (!pump || !fuel) continue;
    NozzleSetup n;
    n.pump = *pump;
    n.nozzle = r["ID_BICO"].toInt();
    n.product = fuel->product;
    n.productCode = fuel->productCode;
    if (const db::Row* tank = find(tanks, r["COD_TANQUE"])) n.tank = (*tank)["ID_TANQUE"].toInt();
    n.productName = fuel->name;
    n.unit = fuel->unit;
    station.nozzles.push_back(n);
  }
  return station;
}

void addStation(TZelt& zelt, const StationSetup& station) {
  // Pumps first: AddBico finds no pump for a nozzle whose pump was not added yet and adds nothing.
  for (const PumpSetup& p : station.pumps) zelt.AddBomba(p);
  for (const NozzleSetup& n : station.nozzles) zelt.AddBico(n);
}

}  // namespace vexo::monitoria
