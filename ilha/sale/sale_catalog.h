#pragma once
// What the sale screen reads from the station database: products by
// reference or code, serial units by number, the printer's tax table and
// the attendants. It reads only; the booking writes.
#include <QString>
#include <optional>
#include <vector>

#include "ilha/sale/sale_order.h"
#include "shared/db/transaction.h"

namespace vexo::ilha {

struct Attendant {
  int code = 0;  // COD_FRENTISTA
  QString name;  // NOME
};

class SaleCatalog {
 public:
  // DefaultTaxName: [ECF] DefTNome, the tax of products without their own.
  SaleCatalog(db::Transaction& transaction, QString defaultTaxName);

  // The product whose REFERENCIA is exactly the text (case counts).
  std::optional<SaleProduct> productByReference(const QString& reference);
  std::optional<SaleProduct> productByCode(int code);
  // The serial unit whose NUM_SERIE is exactly the text.
  std::optional<SerialUnit> serialUnit(const QString& number);
  // The printer tax code of the fuel whose concentrator number
  // (PRODUTOS.ID_PRODUTOS) is `fuel`: fuelTaxCode() of its row.
  int fuelTaxCode(int fuel);
  std::vector<Attendant> attendants();
  std::vector<TaxRate> taxRates();

 private:
  std::optional<SaleProduct> product(const QString& condition, const db::Value& value);

  db::Transaction& transaction_;
  QString defaultTaxName_;
  std::optional<std::vector<TaxRate>> rates_;
};

}  // namespace vexo::ilha
