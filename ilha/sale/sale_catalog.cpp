/*
 * Reads what a sale needs from the station database through one borrowed transaction: a product by
 * a chosen column, a serial unit, a fuel's printer tax code, the attendants and the printer's tax
 * table. Each lookup runs a select with a bound parameter and copies the first row into a plain
 * struct, with null columns turned into empty optionals. The tax table is read once and kept in
 * rates_, so product and fuel lookups reuse it.
 */
#include "ilha/sale/sale_catalog.h"

#include "shared/db/statement.h"

namespace vexo::ilha {
namespace {

// Gives nullopt for a null column and the converted value otherwise; only the int, Decimal,
// QString and QDate forms are defined.
template <typename T>
std::optional<T> optionalOf(const db::Value& v);
template <>
std::optional<int> optionalOf(const db::Value& v) {
  return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}
template <>
std::optional<Decimal> optionalOf(const db::Value& v) {
  return v.isNull() ? std::nullopt : std::optional<Decimal>(v.toDecimal());
}
template <>
std::optional<QString> optionalOf(const db::Value& v) {
  return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}
template <>
std::optional<QDate> optionalOf(const db::Value& v) {
  return v.isNull() ? std::nullopt : std::optional<QDate>(v.toDate());
}

}  // namespace

SaleCatalog::SaleCatalog(db::Transaction& transaction, QString defaultTaxName)
    : transaction_(transaction), defaultTaxName_(std::move(defaultTaxName)) {}

std::optional<SaleProduct> SaleCatalog::product(const QString& condition, const db::Value& value) {
  // The condition text becomes the column name inside the SQL, while the value is bound as :VALOR.
  db::Statement query(transaction_, "select * from PRODUTOS where " + condition + " = :VALOR");
  auto rows = query.fetchAll({{"VALOR", value}});
  // No match gives nullopt; when several rows match, only the first one returned is used.
  if (rows.empty()) return std::nullopt;
  const db::Row& r = rows.front();
  SaleProduct p;
  p.code = r["COD_PRODUTOS"].toInt();
  p.reference = r["REFERENCIA"].toString();
  p.name = r["NOME"].toString();
  p.listPrice = r["PRC_VENDA"].toDecimal();
  p.promoQuantity = optionalOf<Decimal>(r["PRM_QUANT"]);
  p.promoPrice = optionalOf<Decimal>(r["PRM_PRC"]);
  p.enableNumSerie = r["ENABLE_NUMSERIE"].toInt();
  p.group = optionalOf<int>(r["COD_GRUPOP"]);
  p.subgroup = optionalOf<int>(r["COD_SUBGRUPOP"]);
  // The row's COD_ECF, which may be absent, is resolved against the cached tax table, with the
  // default tax name passed along as well.
  p.taxCode = printerTaxCode(optionalOf<int>(r["COD_ECF"]), taxRates(), defaultTaxName_);
  p.clFis = optionalOf<QString>(r["CL_FIS"]);
  p.sTrib = optionalOf<QString>(r["S_TRIB"]);
  p.icmsRate = optionalOf<Decimal>(r["ALIQUOTA_ICMS"]);
  p.ipiRate = optionalOf<Decimal>(r["ALIQUOTA_IPI"]);
  p.unit = optionalOf<QString>(r["APR_UND"]);
  return p;
}

std::optional<SaleProduct> SaleCatalog::productByReference(const QString& reference) {
  return product("REFERENCIA", reference);
}

std::optional<SaleProduct> SaleCatalog::productByCode(int code) { return product("COD_PRODUTOS", code); }

std::optional<SerialUnit> SaleCatalog::serialUnit(const QString& number) {
  db::Statement query(transaction_, "select * from PRODUTOS_NSERIE where NUM_SERIE = :NUM_SERIE");
  auto rows = query.fetchAll({{"NUM_SERIE", number}});
  if (rows.empty()) return std::nullopt;
  const db::Row& r = rows.front();
  SerialUnit u;
  u.number = r["NUM_SERIE"].toString();
  u.productCode = r["COD_PRODUTOS"].toInt();
  u.cost = optionalOf<Decimal>(r["PRC_CUSTO"]);
  u.warrantyEnd = optionalOf<QDate>(r["FIM_GARANTIA_FABRICANTE"]);
  u.purchaseDate = optionalOf<QDate>(r["DATA_COMPRA"]);
  // A null post-sale warranty counts as zero days instead of staying absent.
  u.warrantyDays = r["GARANTIA_POSVENDA"].isNull() ? 0 : r["GARANTIA_POSVENDA"].toInt();
  u.invoice = optionalOf<int>(r["COD_NF_ENTRADA"]);
  return u;
}

int SaleCatalog::fuelTaxCode(int fuel) {
  // Among rows sharing ID_PRODUTOS, the highest TIPO_PRODUTO (null counted as 0) wins, and ties go
  // to the lowest COD_PRODUTOS.
  db::Statement query(transaction_,
                      "select first 1 S_TRIB, COD_ECF, ALIQUOTA_ICMS from PRODUTOS where ID_PRODUTOS = :ID "
                      "order by coalesce(TIPO_PRODUTO, 0) desc, COD_PRODUTOS");
  const auto rows = query.fetchAll({{"ID", fuel}});
  // A fuel with no product row still gets a code, built from absent fields, the tax table and the
  // default name.
  if (rows.empty()) return ilha::fuelTaxCode(std::nullopt, std::nullopt, std::nullopt, taxRates(), defaultTaxName_);
  const db::Row& r = rows.front();
  return ilha::fuelTaxCode(optionalOf<QString>(r["S_TRIB"]), optionalOf<int>(r["COD_ECF"]),
                           optionalOf<Decimal>(r["ALIQUOTA_ICMS"]), taxRates(), defaultTaxName_);
}

std::vector<Attendant> SaleCatalog::attendants() {
  std::vector<Attendant> list;
  db::Statement query(transaction_, "select COD_FRENTISTA, NOME from FRENTISTA order by nome");
  for (const db::Row& r : query.fetchAll()) list.push_back({r["COD_FRENTISTA"].toInt(), r["NOME"].toString()});
  return list;
}

std::vector<TaxRate> SaleCatalog::taxRates() {
  // Filled on the first call only, so later calls return the same list even if TRIBECF changes
  // within the transaction.
  if (!rates_) {
    rates_.emplace();
    db::Statement query(transaction_, "select CODECF, NOME, VALORTRIB from TRIBECF");
    // A null VALORTRIB becomes a default-constructed Decimal.
    for (const db::Row& r : query.fetchAll())
      rates_->push_back({r["CODECF"].toInt(), r["NOME"].toString(),
                         r["VALORTRIB"].isNull() ? Decimal() : r["VALORTRIB"].toDecimal()});
  }
  return *rates_;
}

}  // namespace vexo::ilha
