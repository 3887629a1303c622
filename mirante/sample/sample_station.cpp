/*
 * Writes a sample station into a caller's transaction: registerStation inserts attendants, fuels
 * with their tanks, shop products, pumps and nozzles under fixed keys and then advances the key
 * generators, and addMovement draws days of fuelings and island coupons from a seeded random
 * engine. Writer prepares each repeated insert on its first use and runs it again for every later
 * row. Neither function commits; the caller does.
 */
#include "mirante/sample/sample_station.h"

#include <QRegularExpression>
#include <random>
#include <stdexcept>

namespace vexo::mirante::sample {
namespace {

struct Fuel {
  int id;  // ID_PRODUTOS, also the tank's number
  const char* name;
  Decimal price;
};

// Ids run 1 to 4 in order, so fuels()[id - 1] is the fuel with that id, as addMovement indexes it.
const std::vector<Fuel>& fuels() {
  static const std::vector<Fuel> all = {{1, "GASOLINA COMUM", Decimal(5890, 3)},
                                        {2, "GASOLINA ADITIVADA", Decimal(6190, 3)},
                                        {3, "ETANOL", Decimal(3990, 3)},
                                        {4, "DIESEL S10", Decimal(6090, 3)}};
  return all;
}

struct ShopProduct {
  int code;
  const char* reference;
  const char* name;
  Decimal price;
};

// Codes start at 101, clear of the fuels' 1 to 4, since both are rows of PRODUTOS keyed by
// COD_PRODUTOS.
const std::vector<ShopProduct>& shopProducts() {
  static const std::vector<ShopProduct> all = {{101, "7891000100103", "AGUA MINERAL 500ML", Decimal(350, 2)},
                                               {102, "7894900011517", "REFRIGERANTE LATA 350ML", Decimal(600, 2)},
                                               {103, "7896005800027", "OLEO LUBRIFICANTE 1L", Decimal(3290, 2)},
                                               {104, "7891234567895", "ADITIVO RADIADOR 1L", Decimal(2450, 2)},
                                               {105, "7898765432109", "PALHETA LIMPADOR", Decimal(3990, 2)}};
  return all;
}

// Pump p has nozzles 1 and 2, with fuels (p + n - 2) % 4 + 1.
int fuelOf(int pump, int nozzle) { return (pump + nozzle - 2) % 4 + 1; }

const char* const kAttendants[] = {"JOSÉ DA SILVA", "MARIA APARECIDA", "JOÃO PEREIRA"};
// No FRENTISTA row has this code: registerStation inserts only 1 to 3.
constexpr int kUnregisteredAttendant = 9;

}  // namespace

// Keeps a reference, so the transaction must outlive the Writer and the statements it prepares on
// it.
Writer::Writer(db::Transaction& transaction) : transaction_(transaction) {}

void Writer::attendant(int code, const QString& name) {
  transaction_.execute(
      "insert into FRENTISTA (COD_FRENTISTA, ID_FRENTISTA, NOME, COMISSAO, ENABLED, DATAHORA) "
      "values (:COD, :COD, :NOME, 0, 1, current_timestamp)",
      {{"COD", code}, {"NOME", name}});
}

// Prepared on the first call and reused after; every row gets ENC_LITROS and ENC_DINHEIRO 0,
// NIVEL_PRECO 1 and UNIDADE 'L'.
void Writer::fueling(const Fueling& f) {
  if (!fueling_)
    fueling_.emplace(transaction_,
                     "insert into BICOENC (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, ENC_LITROS, ENC_DINHEIRO, "
                     "PRODUTOS_DESC, NIVEL_PRECO, LITROS, DINHEIRO, PRECO, DATAHORA, ID_TANQUE, UNIDADE) "
                     "values (:BICO, :BOMBA, :FRENTISTA, :PRODUTO, 0, 0, :DESCRICAO, 1, :LITROS, :DINHEIRO, :PRECO, "
                     ":DATAHORA, :TANQUE, 'L')");
  fueling_->execute({{"BICO", f.nozzle},
                     {"BOMBA", f.pump},
                     {"FRENTISTA", f.attendant},
                     {"PRODUTO", f.product},
                     {"DESCRICAO", f.productName},
                     {"LITROS", f.litres},
                     {"DINHEIRO", f.money},
                     {"PRECO", f.price},
                     {"DATAHORA", f.at},
                     {"TANQUE", f.tank}});
}

// The order goes in first because the COD_PEDIDOS its insert returns keys each item; its product
// total and note total are both the sum of the items' subtotals.
void Writer::sale(const db::Value& at, const std::vector<SaleItem>& items) {
  if (!order_)
    order_.emplace(transaction_,
                   "insert into PEDIDOS (COD_VEND, COD_CLI_DESTINATARIO, COD_FORMA_PGT, IMP_OK, FIM_PED, "
                   "COD_CAIXA_OP_CL, MODELO_NF, SITUACAO_NF, NUM_ITENS, VALOR_TOTALPRODUTO, VALOR_TOTALNF, DATAHORA) "
                   "values (1, -1, 1, 1, 1, 1, '2D', '0', :ITENS, :TOTAL, :TOTAL, :DATAHORA) returning COD_PEDIDOS");
  if (!item_)
    item_.emplace(transaction_,
                  "insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, REF_PRODUTOS, NUM_ITEM, PRODUTO, PRC_VENDA, "
                  "QUANTIDADE, SUBTOTAL, VALOR_DESCONTO, ENABLED, DATAHORA) "
                  "values (:PEDIDO, :PRODUTO, :REF, :ITEM, :NOME, :PRECO, :QUANTIDADE, :SUBTOTAL, 0, 1, :DATAHORA)");
  Decimal total(0, 2);
  for (const SaleItem& item : items) total += item.subtotal;
  const int order =
      order_->executeReturning({{"ITENS", int(items.size())}, {"TOTAL", total}, {"DATAHORA", at}})[0].toInt();
  // Items are numbered from 1 in the coupon's order, and REF_PRODUTOS is the product code as text.
  int number = 0;
  for (const SaleItem& item : items)
    item_->execute({{"PEDIDO", order},
                    {"PRODUTO", item.product},
                    {"REF", QString::number(item.product)},
                    {"ITEM", ++number},
                    {"NOME", item.name},
                    {"PRECO", item.price},
                    {"QUANTIDADE", item.quantity},
                    {"SUBTOTAL", item.subtotal},
                    {"DATAHORA", at}});
}

void registerStation(db::Transaction& t) {
  Writer writer(t);
  for (int i = 0; i < 3; ++i) writer.attendant(i + 1, QString::fromUtf8(kAttendants[i]));
  for (const Fuel& fuel : fuels()) {
    t.execute(
        "insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, APR_UND, "
        "TIPO_PRODUTO, ID_PRODUTOS, ENABLED, DATAHORA) "
        "values (:COD, :REF, :NOME, 20000, :PRECO, 1000, 0, 'L', 1, :ID, 1, current_timestamp)",
        {{"COD", fuel.id},
         {"REF", QStringLiteral("COMB%1").arg(fuel.id)},
         {"NOME", fuel.name},
         {"PRECO", fuel.price},
         {"ID", fuel.id}});
    t.execute(
        "insert into TANQUE (COD_TANQUE, ID_TANQUE, LITROS, LITROS_ATUAL, COD_PRODUTOS, ENABLED, DATAHORA) "
        "values (:ID, :ID, 30000, 20000, :ID, 1, current_timestamp)",
        {{"ID", fuel.id}});
  }
  for (const ShopProduct& p : shopProducts())
    t.execute(
        "insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, APR_UND, "
        "TIPO_PRODUTO, ENABLED, DATAHORA) "
        "values (:COD, :REF, :NOME, 100, :PRECO, 10, 0, 'UN', 0, 1, current_timestamp)",
        {{"COD", p.code}, {"REF", p.reference}, {"NOME", p.name}, {"PRECO", p.price}});
  // Pumps take attendants in turn, (pump - 1) % 3 + 1, so pump 4 gets 1. A nozzle's COD_BICO is
  // pump * 10 + nozzle, and its tank and product are both fuelOf: pump 3, nozzle 2 is COD_BICO 32
  // with fuel (3 + 2 - 2) % 4 + 1 = 4.
  for (int pump = 1; pump <= 4; ++pump) {
    t.execute(
        "insert into BOMBA (COD_BOMBA, ID_BOMBA, QNT_BICO, AUTO_AUTORIZA, COD_FRENTISTA, ENABLED, DATAHORA) "
        "values (:P, :P, 2, 1, :F, 1, current_timestamp)",
        {{"P", pump}, {"F", (pump - 1) % 3 + 1}});
    for (int nozzle = 1; nozzle <= 2; ++nozzle)
      t.execute(
          "insert into BICO (COD_BICO, COD_BOMBA, COD_TANQUE, COD_FRENTISTA, ID_BICO, COD_PRODUTOS, ENABLED, DATAHORA) "
          "values (:COD, :P, :T, :F, :N, :T, 1, current_timestamp)",
          {{"COD", pump * 10 + nozzle},
           {"P", pump},
           {"T", fuelOf(pump, nozzle)},
           {"F", (pump - 1) % 3 + 1},
           {"N", nozzle}});
  }
  advanceGenerators(t);
}

void advanceGenerators(db::Transaction& t) {
  // Names come from the database's own metadata; they are checked all the
  // same before they become part of a statement.
  static const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
  // User tables only (no system tables, no views), each paired with its first column when a
  // generator named G plus that column's name exists.
  const auto keys = t.select(
      "select trim(r.rdb$relation_name), trim(f.rdb$field_name) from rdb$relations r "
      "join rdb$relation_fields f on f.rdb$relation_name = r.rdb$relation_name and f.rdb$field_position = 0 "
      "join rdb$generators g on g.rdb$generator_name = 'G' || f.rdb$field_name "
      "where r.rdb$system_flag = 0 and r.rdb$view_blr is null");
  for (const db::Row& row : keys) {
    const QString table = row[0].toString(), key = row[1].toString();
    // A name outside the pattern throws before any statement is built from it.
    if (!plainName.match(table).hasMatch() || !plainName.match(key).hasMatch())
      throw std::runtime_error("unexpected table or column name " + (table + "." + key).toStdString());
    // gen_id(G, 0) reads without changing; adding the difference lands exactly on the largest key:
    // largest 105 and current 4 add 101, leaving the generator at 105.
    const std::int64_t largest = t.scalar("select coalesce(max(" + key + "), 0) from " + table).toInt64();
    const std::int64_t current = t.scalar("select gen_id(G" + key + ", 0) from rdb$database").toInt64();
    if (largest > current)
      t.scalar("select gen_id(G" + key + ", " + QString::number(largest - current) + ") from rdb$database");
  }
}

Movement addMovement(db::Transaction& t, const MovementPlan& plan, const Progress& progress) {
  Writer writer(t);
  // Every draw comes from this one engine in a fixed order, so the seed fixes all rows; adding or
  // reordering a draw changes everything after it.
  std::mt19937 random(plan.seed);
  auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // A moment of the day between 06:00 and 22:00, to the millisecond.
  auto momentOf = [&](const QDate& day) {
    // 16 * 3600 * 1000 - 1 is the last millisecond of the sixteen hours, so moments run from
    // 06:00:00.000 to 21:59:59.999.
    return QDateTime(day, QTime(6, 0)).addMSecs(std::int64_t(between(0, 16 * 3600 * 1000 - 1)));
  };
  // The count progress reports against: with the defaults, 7 * (150 + 60) = 1470.
  const int total = plan.days * (plan.fuelingsPerDay + plan.saleItemsPerDay);
  int done = 0;
  Movement made;
  for (int d = 0; d < plan.days; ++d) {
    const QDate day = plan.firstDay.addDays(d);
    for (int i = 0; i < plan.fuelingsPerDay; ++i) {
      Fueling f;
      f.pump = between(1, 4);
      f.nozzle = between(1, 2);
      // The fuel follows from the pump and nozzle, and the tank has the fuel's id.
      const Fuel& fuel = fuels()[std::size_t(fuelOf(f.pump, f.nozzle) - 1)];
      f.product = f.tank = fuel.id;
      f.productName = QString::fromUtf8(fuel.name);
      // One chance in 40 of the unregistered code; otherwise an attendant 1 to 3, drawn only then.
      f.attendant = between(1, 40) == 1 ? kUnregisteredAttendant : between(1, 3);
      f.price = fuel.price;
      f.litres = Decimal(between(5000, 60000), 3);
      f.money = (f.litres * f.price).rounded(2);
      f.at = momentOf(day);
      writer.fueling(f);
      ++made.fuelings;
      if (progress && ++done % 1000 == 0) progress(done, total);
    }
    // Coupons take 1 to 3 lines, the last one cut to what remains, so each day has exactly
    // saleItemsPerDay items: with 59 of 60 done, a draw of 3 gives one line.
    for (int items = 0; items < plan.saleItemsPerDay;) {
      std::vector<SaleItem> coupon;
      const int lines = std::min(between(1, 3), plan.saleItemsPerDay - items);
      for (int l = 0; l < lines; ++l) {
        SaleItem item;
        // One line in three is a fuel, any of the four whatever the pumps; the rest are shop
        // products in whole units 1 to 4.
        if (between(1, 3) == 1) {
          const Fuel& fuel = fuels()[std::size_t(between(0, 3))];
          item.product = fuel.id;
          item.name = QString::fromUtf8(fuel.name);
          item.price = fuel.price;
          item.quantity = Decimal(between(5000, 50000), 3);
        } else {
          const ShopProduct& p = shopProducts()[std::size_t(between(0, int(shopProducts().size()) - 1))];
          item.product = p.code;
          item.name = QString::fromUtf8(p.name);
          item.price = p.price;
          item.quantity = Decimal::fromInt(between(1, 4));
        }
        item.subtotal = (item.quantity * item.price).rounded(2);
        coupon.push_back(item);
      }
      writer.sale(momentOf(day), coupon);
      items += lines;
      made.saleItems += lines;
      done += lines;
      // done can step by up to 3 and jump over a multiple of 1000; done % 1000 < lines catches the
      // step that crossed one, as 998 to 1001 gives 1 < 3.
      if (progress && done % 1000 < lines) progress(done, total);
    }
  }
  // A last call reports the full count, also when total is not a multiple of 1000 or is 0.
  if (progress) progress(total, total);
  return made;
}

}  // namespace vexo::mirante::sample
