/*
 * Converts outgoing note items between the item entry, the on-screen list and the PEDIDOS_ITENS
 * and PEDIDOS_NSERIE rows. NoteItem::fromEntry rounds an entered item to the list's places:
 * quantity 2, price 3, amounts 2, and rates through listedRate. NoteItemList is the working copy,
 * where new items go on top, a repeated item can be merged into its row, and the rows yield taxes
 * and totals. read loads a stored note's items and serial units. write, inside the caller's
 * transaction, replaces them all, copying each serial unit from stock and throwing db::DbError
 * when the units don't fit.
 */
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_itens.h"

#include <algorithm>

#include "base/text/format.h"
#include "shared/db/error.h"

namespace vexo::fiscal {
namespace {

// A null column reads as empty text. textValue below turns empty text back into null, so a round
// trip keeps nulls as nulls.
QString textOf(const db::Value& value) { return value.isNull() ? QString() : value.toString(); }

// A stored amount at the list's places; null is 0.
Decimal amountAt(const db::Value& value, int places) {
  return value.isNull() ? Decimal() : value.toDecimal().rounded(places);
}
// A null rate stays absent, which rateText shows as a blank cell. A stored rate is normalised
// exactly like an entered one.
std::optional<Decimal> rateOf(const db::Value& value) {
  if (value.isNull()) return std::nullopt;
  return listedRate(value.toDecimal());
}

db::Value textValue(const QString& text) { return text.isEmpty() ? db::Value() : db::Value(text); }

// The unit's row in stock, copied among the note's units.
const char* const kCopyUnit =
    "insert into PEDIDOS_NSERIE (COD_PEDIDOS, COD_PRODUTOS_NSERIE, COD_PRODUTOS, NUM_SERIE, COD_NF_ENTRADA_ITENS, "
    "COD_NF_ENTRADA, DATA_COMPRA, GARANTIA_POSVENDA, FIM_GARANTIA_FABRICANTE, PRC_CUSTO, ULTATUAL, "
    "ULTATUALCODSETOR, ULTATUALCODSETORUSER)\n"
    "select :COD_PEDIDOS, COD_PRODUTOS_NSERIE, COD_PRODUTOS, NUM_SERIE, COD_NF_ENTRADA_ITENS, COD_NF_ENTRADA, "
    "DATA_COMPRA, GARANTIA_POSVENDA, FIM_GARANTIA_FABRICANTE, PRC_CUSTO, ULTATUAL, ULTATUALCODSETOR, "
    "ULTATUALCODSETORUSER\n"
    "from PRODUTOS_NSERIE where COD_PRODUTOS_NSERIE = :UNIDADE and COD_PRODUTOS = :COD_PRODUTOS";

bool keptBySerialNumber(db::Transaction& t, qint64 product) {
  // An item with no product key (zero or less) is never treated as serial-numbered, so its units
  // are not checked or written.
  return product > 0 &&
         t.scalar("select ENABLE_NUMSERIE from PRODUTOS where COD_PRODUTOS = :P", {{"P", product}}).toInt() != 0;
}

// The item's units, each copied from stock; refused when they are not its
// quantity or one has left the stock.
void writeUnits(db::Transaction& t, qint64 codPedidos, const NoteItem& item) {
  if (!keptBySerialNumber(t, item.productKey)) return;
  // The unit count must equal the quantity. For example, quantity 3 with two units chosen is
  // refused. A fractional quantity such as 2,5 can never match.
  if (Decimal::fromInt(qint64(item.units.size())) != item.quantity)
    throw db::DbError("O produto \"" + item.name +
                      "\" é controlado por número de série: escolha as unidades vendidas (a quantidade é o número de "
                      "unidades escolhidas).");
  // The insert copies the unit's row only while PRODUTOS_NSERIE still holds it under this product.
  // An affected-row count other than 1 means the unit is gone, and the throw leaves the rollback
  // to the caller's transaction.
  for (const StockUnit& unit : item.units)
    if (t.execute(kCopyUnit, {{"COD_PEDIDOS", codPedidos}, {"UNIDADE", unit.key}, {"COD_PRODUTOS", item.productKey}}) !=
        1)
      throw db::DbError("O Nº de Série " + unit.number + " do produto \"" + item.name +
                        "\" não está mais em estoque (vendido em outra nota ou na ilha).\nRetire-o do item e "
                        "escolha outra unidade.");
}

}  // namespace

Decimal listedRate(const Decimal& rate) {
  Decimal listed = rate.rounded(kRatePlaces);
  // No trailing zeros (17,50 is 17,5): the taxes it takes part in keep as
  // few places as the rate needs, and room for the largest amounts.
  while (listed.scale() > 0 && listed.units() % 10 == 0) listed = Decimal(listed.units() / 10, listed.scale() - 1);
  return listed;
}

QString quantityText(const Decimal& value) { return text::formatNumber(value, u"0.00"); }
QString priceText(const Decimal& value) { return text::formatNumber(value, u"0.000"); }
QString amountText(const Decimal& value) { return text::formatNumber(value, u"0.00"); }
// Up to three places with no padding. An absent rate prints nothing, while a zero rate prints "0".
QString rateText(const std::optional<Decimal>& value) {
  return value ? text::formatNumber(*value, u"0.###") : QString();
}

// The cells follow the first eleven headers of setUpItemView, in the same order.
QStringList itemCells(const NoteItem& item) {
  return {item.reference,
          item.name,
          item.ncm,
          item.situation,
          item.unit,
          quantityText(item.quantity),
          priceText(item.unitPrice),
          amountText(item.subtotal),
          rateText(item.icmsRate),
          rateText(item.ipiRate),
          amountText(item.ipiValue)};
}

// The entry's discount and observation are dropped. The rates are always present here, even when
// zero, and the chosen serial units travel with the item.
NoteItem NoteItem::fromEntry(const EnteredItem& e) {
  return {.reference = e.reference,
          .name = e.name,
          .ncm = e.classification,
          .situation = e.situation,
          .unit = e.unit,
          .quantity = e.quantity.rounded(2),
          .unitPrice = e.unitPrice.rounded(3),
          .subtotal = e.subtotal.rounded(2),
          .ipiValue = e.ipiValue.rounded(2),
          .icmsRate = listedRate(e.icmsRate),
          .ipiRate = listedRate(e.ipiRate),
          .productKey = e.productKey,
          .units = e.units};
}

// Outgoing items carry no discount, and an absent IPI rate counts as zero in the amounts.
ListedItem NoteItem::amounts() const {
  return {.quantity = quantity,
          .unitPrice = unitPrice,
          .discountPercent = {},
          .subtotal = subtotal,
          .ipiRate = ipiRate.value_or(Decimal()),
          .ipiValue = ipiValue};
}

// The entry is marked serial only when the item already holds units. An absent ICMS rate shows as
// zero.
EnteredItem NoteItem::toEntry() const {
  const ListedItem a = amounts();
  return {.reference = reference,
          .name = name,
          .classification = ncm,
          .situation = situation,
          .unit = unit,
          .quantity = a.quantity,
          .unitPrice = a.unitPrice,
          .discountPercent = {},
          .subtotal = a.subtotal,
          .icmsRate = icmsRate.value_or(Decimal()),
          .ipiRate = a.ipiRate,
          .ipiValue = a.ipiValue,
          .productKey = productKey,
          .serial = !units.empty(),
          .observation = {},
          .units = units};
}

// Exact match on the reference, first hit wins. Returns -1 when no row has it.
int NoteItemList::find(const QString& reference) const {
  for (int i = 0; i < size(); ++i)
    if (rows_[i].reference == reference) return i;
  return -1;
}

// Items entered later appear above earlier ones. read and write keep that order through NUM_ITEM.
void NoteItemList::addOnTop(NoteItem item) { rows_.insert(rows_.begin(), std::move(item)); }

// The row's listed amounts are combined with the added figure by mergeOutgoing, then stored back
// rounded to the list's places. at() throws for a row outside the list.
void NoteItemList::merge(int row, const Decimal& added) {
  NoteItem& item = rows_.at(row);
  ListedItem a = item.amounts();
  mergeOutgoing(a, added);
  item.quantity = a.quantity.rounded(2);
  item.subtotal = a.subtotal.rounded(2);
  item.ipiValue = a.ipiValue.rounded(2);
}

// The units are appended as given, with no check for units the row already holds.
void NoteItemList::addUnits(int row, const std::vector<StockUnit>& units) {
  std::vector<StockUnit>& held = rows_.at(row).units;
  held.insert(held.end(), units.begin(), units.end());
}

// Every item's units, in row order. This is the full set of stock units the note takes.
std::vector<StockUnit> NoteItemList::units() const {
  std::vector<StockUnit> all;
  for (const NoteItem& item : rows_) all.insert(all.end(), item.units.begin(), item.units.end());
  return all;
}

// The row is copied before it is erased, so the returned item carries its units with it.
NoteItem NoteItemList::takeAt(int row) {
  NoteItem item = rows_.at(row);
  rows_.erase(rows_.begin() + row);
  return item;
}

NoteTotals NoteItemList::totals() const { return sumItems(taxes(), UnreadableRate::CountsAsZero); }

std::vector<RowTaxes> NoteItemList::taxes() const {
  std::vector<RowTaxes> out;
  // Rates pass through as optionals, so an absent rate reaches the totals as absent rather than as
  // zero.
  for (const NoteItem& item : rows_) out.push_back({item.subtotal, item.icmsRate, item.ipiRate});
  return out;
}

NoteItemList NoteItemList::read(db::Transaction& t, qint64 codPedidos) {
  NoteItemList list;
  // Numbered from the top when written: the first stays on top.
  for (const db::Row& r : t.select("select * from PEDIDOS_ITENS where COD_PEDIDOS = :Cod_Pedidos "
                                   "order by NUM_ITEM, COD_PEDIDOS_ITENS",
                                   {{"Cod_Pedidos", codPedidos}})) {
    // Null columns come in as empty text, zero amounts or absent rates. Units are attached in the
    // next pass.
    list.rows_.push_back({.reference = textOf(r["REF_PRODUTOS"]),
                          .name = textOf(r["PRODUTO"]),
                          .ncm = textOf(r["CODIGO_NCM"]),
                          .situation = textOf(r["S_TRIB"]),
                          .unit = textOf(r["APR_UND"]),
                          .quantity = amountAt(r["QUANTIDADE"], 2),
                          .unitPrice = amountAt(r["PRC_VENDA"], 3),
                          .subtotal = amountAt(r["SUBTOTAL"], 2),
                          .ipiValue = amountAt(r["VALOR_IPI"], 2),
                          .icmsRate = rateOf(r["ALIQUOTA_ICMS"]),
                          .ipiRate = rateOf(r["ALIQUOTA_IPI"]),
                          .productKey = r["COD_PRODUTOS"].toInt64(),
                          .units = {}});
  }
  // A product's units belong to its first item (a note lists a product once).
  for (const db::Row& u : t.select("select COD_PRODUTOS, COD_PRODUTOS_NSERIE, NUM_SERIE from PEDIDOS_NSERIE "
                                   "where COD_PEDIDOS = :K order by NUM_SERIE, COD_PRODUTOS_NSERIE",
                                   {{"K", codPedidos}})) {
    auto item = std::find_if(list.rows_.begin(), list.rows_.end(),
                             [&](const NoteItem& i) { return i.productKey == u[0].toInt64(); });
    // A unit whose product matches no item is skipped.
    if (item != list.rows_.end()) item->units.push_back({u[1].toInt64(), textOf(u[2])});
  }
  return list;
}

// Replaces the note's items and units wholesale: both tables are cleared for the note, then
// rewritten from this list. Nothing is committed here; the caller's transaction decides.
void NoteItemList::write(db::Transaction& t, qint64 codPedidos, const db::Value& soldAt) const {
  t.execute("delete from PEDIDOS_ITENS where COD_PEDIDOS = :COD_PEDIDOS", {{"COD_PEDIDOS", codPedidos}});
  t.execute("delete from PEDIDOS_NSERIE where COD_PEDIDOS = :COD_PEDIDOS", {{"COD_PEDIDOS", codPedidos}});
  int number = 0;
  for (const NoteItem& item : rows_) {
    const ListedItem a = item.amounts();
    t.execute(
        "insert into PEDIDOS_ITENS (COD_PEDIDOS, REF_PRODUTOS, PRODUTO, CODIGO_NCM, S_TRIB, APR_UND, QUANTIDADE, "
        "PRC_VENDA, SUBTOTAL, ALIQUOTA_ICMS, ALIQUOTA_IPI, VALOR_IPI, COD_PRODUTOS, NUM_ITEM, PRM_ENABLED, DATAHORA) "
        "values (:COD_PEDIDOS, :REF, :PRODUTO, :NCM, :STRIB, :UND, :QUANT, :PRECO, :SUBTOTAL, :ICMS, :IPI, "
        ":VALOR_IPI, :COD_PRODUTOS, :NUM_ITEM, 0, :DATAHORA)",
        {{"COD_PEDIDOS", codPedidos},
         {"REF", textValue(item.reference)},
         {"PRODUTO", textValue(item.name)},
         {"NCM", textValue(item.ncm)},
         {"STRIB", textValue(item.situation)},
         {"UND", textValue(item.unit)},
         {"QUANT", a.quantity},
         {"PRECO", a.unitPrice},
         {"SUBTOTAL", a.subtotal},
         {"ICMS", item.icmsRate.value_or(Decimal())},
         {"IPI", a.ipiRate},
         {"VALOR_IPI", a.ipiValue},
         {"COD_PRODUTOS", item.productKey},
         {"NUM_ITEM", ++number},
         {"DATAHORA", soldAt}});
    // Units are written right after their item. A refusal partway through throws and leaves the
    // transaction's outcome to the caller.
    writeUnits(t, codPedidos, item);
  }
}

}  // namespace vexo::fiscal
