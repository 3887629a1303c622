#pragma once
// The open order of the sale screen, without widgets: the sale list with
// its rows (newest first), the arithmetic of lines, merges, promotions and
// removals, the total, the discount and the customer. The rows keep typed
// values (exact decimals, dates, codes); the list's texts are drawn from
// them, and the closing, the coupon and the booking read them.
//
// Quantities and prices keep three decimals and amounts two, from entry to
// list to coupon: a line amount is quantity x price cut (never rounded) to
// two decimals. A fueling's amount is the pump's (BICOENC DINHEIRO).
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "base/text/decimal.h"

namespace vexo::ilha {

// A row of TRIBECF, the printer's tax table.
struct TaxRate {
  int code = 0;  // CODECF
  QString name;  // NOME ("T01")
  Decimal rate;  // VALORTRIB
};

// The printer tax code of a shop product: its own COD_ECF when TRIBECF has
// it, else the code of the row named DefaultName (0 when there is none).
int printerTaxCode(std::optional<int> productCode, const std::vector<TaxRate>& rates, const QString& defaultName);

// The printer tax code of a fuel, by its own tax situation: S_TRIB naming a
// TRIBECF row ("FF"), or a situation code whose last two digits say
// substitution (10, 30, 60, 70: "F"/"FF"), exemption (40: "I"/"II") or no
// incidence (41, 50: "N"/"NN"); else its COD_ECF as for a shop product; else
// the TRIBECF rate equal to its ALIQUOTA_ICMS; else DefaultName's.
int fuelTaxCode(const std::optional<QString>& sTrib, std::optional<int> productCode,
                const std::optional<Decimal>& icmsRate, const std::vector<TaxRate>& rates, const QString& defaultName);

// A product as the sale reads it from PRODUTOS.
struct SaleProduct {
  int code = 0;                              // COD_PRODUTOS
  QString reference;                         // REFERENCIA
  QString name;                              // NOME
  Decimal listPrice;                         // PRC_VENDA
  std::optional<Decimal> promoQuantity;      // PRM_QUANT
  std::optional<Decimal> promoPrice;         // PRM_PRC
  int enableNumSerie = 0;                    // ENABLE_NUMSERIE: not 0 sells by serial number only
  std::optional<int> group, subgroup;        // COD_GRUPOP, COD_SUBGRUPOP
  int taxCode = 0;                           // printerTaxCode() of COD_ECF
  std::optional<QString> clFis, sTrib;       // CL_FIS, S_TRIB
  std::optional<Decimal> icmsRate, ipiRate;  // ALIQUOTA_ICMS, ALIQUOTA_IPI
  std::optional<QString> unit;               // APR_UND

  bool serialOnly() const { return enableNumSerie != 0; }
  // The promotion applies only with both a threshold and a price above 0.
  bool hasPromotion() const;
};

// A serial unit of PRODUTOS_NSERIE.
struct SerialUnit {
  QString number;                     // NUM_SERIE
  int productCode = 0;                // COD_PRODUTOS
  std::optional<Decimal> cost;        // PRC_CUSTO
  std::optional<QDate> warrantyEnd;   // FIM_GARANTIA_FABRICANTE
  std::optional<QDate> purchaseDate;  // DATA_COMPRA
  int warrantyDays = 0;               // GARANTIA_POSVENDA
  std::optional<int> invoice;         // COD_NF_ENTRADA
};

// A waiting fueling of BICOENC_TEMP.
struct WaitingFueling {
  int code = 0;                   // COD_BICOENC_TEMP
  int nozzle = 0;                 // ID_BICO
  int pump = 0;                   // ID_BOMBA
  int attendant = 0;              // COD_FRENTISTA
  int fuel = 0;                   // ID_PRODUTOS
  QString description;            // PRODUTOS_DESC
  Decimal litres, price, amount;  // LITROS, PRECO, DINHEIRO
  int taxCode = 0;                // CODECF of the fuel's own tax situation
};

// Why a waiting fueling cannot be taken into an order, for the cashier;
// empty when it can. A fueling whose amount is below a cent prints as an
// item of R$ 0,00, which no printer accepts, and is never booked at zero.
QString fuelingRefusal(const WaitingFueling& fueling);

// The sale list's sub-columns (0-based), as the list's readers name them.
namespace sub {
enum : int {
  Quantidade,
  Produto,
  Valor,
  SubTotal,
  QuantPrm,
  PrcPrm,
  PrmEnabled,
  NumSerie,
  CodProdutos,
  PrcCustoNSerie,
  GarantiaFabricante,
  DataCompra,        // a serial unit's purchase date
  GarantiaPosVenda,  // its warranty after the sale
  RefProduto,        // its product's reference
  NotaEntrada,       // the invoice it came in on
  CodGrupop,
  CodSubGrupop,
  CodEcf,
  ClFis,
  STrib,
  AliquotaIcms,
  AliquotaIpi,
  ValorIcms,
  ValorIpi,
  AprUnd,
  CodBicoEncTemp,
  Count
};
}

// The promotion a row sells at: from `quantity` units on, `price` each.
struct RowPromotion {
  Decimal quantity, price;  // PRM_QUANT, PRM_PRC
};

// A row of the sale list as typed values: what the list shows, the coupon
// prints and the booking stores.
struct SaleLine {
  enum class Kind { Shop, Serial, Fuel };
  Kind kind = Kind::Shop;
  QString caption;  // the reference, the serial number, or the fuel's ID_PRODUTOS
  QString name;     // NOME, or the fueling's PRODUTOS_DESC
  // Quantity (3 decimals), unit price and line amount (2 decimals). A shop
  // line's amount is quantity x price cut to the cent; a fueling's is what
  // the pump charged.
  Decimal quantity, price, amount;
  std::optional<RowPromotion> promotion;  // none: sold at the list price
  int productCode = 0;                    // COD_PRODUTOS, or the fuel's ID_PRODUTOS
  Decimal listPrice;                      // the product's price without promotion
  QString productReference;               // the product's REFERENCIA (a shop or serial row)
  // A serial unit's: its cost, the maker's warranty end, its purchase date,
  // the end of the warranty after the sale, its incoming invoice.
  std::optional<Decimal> unitCost;
  std::optional<QDate> warrantyEnd, purchaseDate, warrantyAfterSale;
  std::optional<int> invoice;
  QDate saleDay;                             // a fueling's: the day it was taken into the order
  int group = 0, subgroup = 0;               // COD_GRUPOP, COD_SUBGRUPOP (0 when null)
  int taxCode = 0;                           // CODECF of the printer's tax table
  QString clFis, sTrib;                      // CL_FIS, S_TRIB
  std::optional<Decimal> icmsRate, ipiRate;  // ALIQUOTA_ICMS, ALIQUOTA_IPI
  Decimal icmsValue, ipiValue;               // the tax of one unit at the list price
  QString unit;                              // APR_UND
  int fuelingCode = 0;                       // COD_BICOENC_TEMP of a fueling; 0 otherwise

  bool fueling() const { return kind == Kind::Fuel; }
  bool promoted() const { return promotion.has_value(); }
};

struct SaleRow;

// The texts the sale list shows in a row's sub-columns, drawn from its
// typed values.
class SubColumnTexts {
 public:
  explicit SubColumnTexts(const SaleRow& row) : row_(&row) {}
  QString operator[](int column) const;

 private:
  const SaleRow* row_;
};

struct SaleRow : SaleLine {
  SaleRow() = default;
  SaleRow(const SaleRow& other) : SaleLine(other) {}
  SaleRow& operator=(const SaleRow& other) {
    SaleLine::operator=(other);
    return *this;
  }
  // The list's texts of this row (sub[sub::Quantidade] is "2,755").
  const SubColumnTexts sub{*this};
};

class SaleOrder {
 public:
  // The number cut to `decimals` places, never rounded (1.239 gives 1.23).
  static Decimal trunc2decimals(int decimals, const Decimal& value);
  // The unit price of a line: the promotion price from the threshold on.
  static Decimal linePrice(const SaleProduct& product, const Decimal& quantity);
  // Quantity x line price, cut to two decimals.
  static Decimal lineAmount(const SaleProduct& product, const Decimal& quantity);

  const std::vector<SaleRow>& rows() const { return rows_; }
  int rowCount() const { return int(rows_.size()); }
  bool isEmpty() const { return rows_.empty(); }
  // The first shop or serial row whose caption equals the reference; -1
  // when none. Fueling rows never match a typed reference.
  int LocalizaItem(const QString& reference) const;
  // The waiting fuelings already in the order (their COD_BICOENC_TEMP).
  std::vector<int> fuelingCodes() const;

  enum class Added { NewRow, Merged, SerialAlreadyListed };
  // A shop product (not sold by serial number) with the confirmed quantity;
  // a product already listed merges into its row.
  Added addProduct(const SaleProduct& product, const Decimal& quantity);
  // One serial unit of a serial-numbered product: a row of its own, and the
  // promotion once enough units of the product are listed.
  Added addSerialUnit(const SaleProduct& product, const SerialUnit& unit);
  // A waiting fueling, on top.
  void addFueling(const WaitingFueling& fueling);
  // Removes a row; removing a promoted serial unit below the threshold puts
  // the product's other units back to the list price.
  void removeAt(int index);
  // Cancels the order: no rows, a walk-in customer, no discount.
  void clear();
  // The order as it was stored (a reservation read back).
  void restore(std::vector<SaleRow> rows, const Decimal& discount, int customerCode);

  // The sum of the rows' amounts (the total before the discount).
  Decimal total() const;
  void setDiscount(const Decimal& discount) { discount_ = discount; }
  Decimal discount() const { return discount_; }
  // The total less the discount.
  Decimal totalDue() const { return total() - discount_; }

  // The customer of the order (CADASTRO.CODCLI); -1 is a walk-in sale.
  int SaleCustomerCode = -1;
  bool walkIn() const { return SaleCustomerCode < 0; }

 private:
  void promote(SaleRow& row, const SaleProduct& product);
  void promoteSerialUnits(const SaleProduct& product);

  std::vector<SaleRow> rows_;
  Decimal discount_;
};

// The payment checks of the sale screen.
enum class DiscountCheck { Ok, NotPositive, NotBelowTotal };
DiscountCheck checkDiscount(const Decimal& totalBeforeDiscount, const Decimal& discount);
// The change of a cash payment: received - total when received is not 0 and
// covers the total, else 0.
Decimal changeFor(const Decimal& received, const Decimal& total);
// Whether a cash payment closes the order: something received, covering the total.
bool cashCovers(const Decimal& received, const Decimal& total);

}  // namespace vexo::ilha
