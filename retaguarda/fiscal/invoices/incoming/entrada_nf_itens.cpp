/*
 * Keeps the incoming note's working copy: its item rows, newest first, and the serial units
 * received for serial-numbered products, linked to rows by product key. Rows entering through add
 * get their discount amount computed and are rounded to the listed precision, and merge folds a
 * further quantity into an existing row through mergeIncoming. Units follow their product:
 * removing a row drops its units, and firstCountMismatch compares unit counts with declared
 * quantities. The free functions turn a row into its list texts and build the messages shown when
 * serial counts or numbers disagree.
 */
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_itens.h"

#include <algorithm>

#include "base/text/format.h"

namespace vexo::fiscal {

namespace {

// A row as its texts hold it: two places, the unit price six.
IncomingItem asListed(IncomingItem row) {
  for (Decimal* amount : {&row.quantity, &row.discountPercent, &row.subtotal, &row.icmsRate, &row.ipiRate,
                          &row.ipiValue, &row.discountAmount})
    *amount = amount->rounded(2);
  row.unitPrice = row.unitPrice.rounded(6);
  return row;
}

ListedItem listed(const IncomingItem& row) {
  return {row.quantity, row.unitPrice, row.discountPercent, row.subtotal,
          row.ipiRate,  row.ipiValue,  row.discountAmount};
}

QString two(const Decimal& value) { return text::formatNumber(value, u"0.00"); }

}  // namespace

int IncomingItems::find(const QString& reference) const {
  for (int i = 0; i < int(rows_.size()); ++i)
    if (rows_[i].reference == reference) return i;
  return -1;
}

void IncomingItems::add(const IncomingItem& typed) {
  IncomingItem row = typed;
  // The discount amount comes from quantity, price and percent before rounding, then asListed
  // rounds it to two places; any amount passed in is overwritten, which is why addEntered passes
  // an empty one.
  row.discountAmount = itemDiscount(row.quantity, row.unitPrice, row.discountPercent);
  row.state = ItemState::Added;
  // Inserting at the front keeps the newest row at index 0, so every index find returned earlier
  // shifts by one after each add.
  rows_.insert(rows_.begin(), asListed(row));
}

void IncomingItems::addEntered(const EnteredItem& e) {
  add({.reference = e.reference,
       .name = e.name,
       .fiscalClass = e.classification,
       .taxSituation = e.situation,
       .unit = e.unit,
       .quantity = e.quantity,
       .unitPrice = e.unitPrice,
       .discountPercent = e.discountPercent,
       .subtotal = e.subtotal,
       .icmsRate = e.icmsRate,
       .ipiRate = e.ipiRate,
       .ipiValue = e.ipiValue,
       .discountAmount = {},
       .product = e.productKey,
       .state = ItemState::Added,
       .serial = e.serial});
}

ListedItem IncomingItems::amountsAt(int row) const { return listed(rows_.at(row)); }

void IncomingItems::merge(int index, const Decimal& added) {
  IncomingItem& row = rows_.at(index);
  // Only quantity, subtotal, IPI value and discount amount are copied back from mergeIncoming; the
  // unit price and the rates stay as they were.
  ListedItem values = listed(row);
  mergeIncoming(values, added);
  row.quantity = values.quantity;
  row.subtotal = values.subtotal;
  row.ipiValue = values.ipiValue;
  row.discountAmount = values.discountAmount;
  // A merged row becomes Changed whatever its state was, including a row added in this session.
  row.state = ItemState::Changed;
  row = asListed(row);
}

void IncomingItems::remove(int index) {
  const qint64 product = rows_.at(index).product;
  // Units are matched by product key alone, so every unit of that product goes, whichever row they
  // were entered under.
  std::erase_if(units_, [&](const IncomingUnit& u) { return u.product == product; });
  rows_.erase(rows_.begin() + index);
}

void IncomingItems::load(std::vector<IncomingItem> rows, std::vector<IncomingUnit> units) {
  // Marking rows Loaded is what makes itemTexts show their price with three places.
  for (auto& row : rows) row.state = ItemState::Loaded;
  rows_ = std::move(rows);
  units_ = std::move(units);
}

void IncomingItems::clear() {
  rows_.clear();
  units_.clear();
}

NoteTotals IncomingItems::totals() const {
  std::vector<RowTaxes> taxes;
  for (const auto& row : rows_) taxes.push_back({row.subtotal, row.icmsRate, row.ipiRate});
  return sumItems(taxes, UnreadableRate::KeepsPrevious);
}

std::vector<IncomingUnit> IncomingItems::unitsOf(qint64 product) const {
  std::vector<IncomingUnit> out;
  std::copy_if(units_.begin(), units_.end(), std::back_inserter(out),
               [&](const IncomingUnit& u) { return u.product == product; });
  return out;
}

int IncomingItems::countOf(qint64 product) const {
  return int(std::count_if(units_.begin(), units_.end(), [&](const IncomingUnit& u) { return u.product == product; }));
}

NoteSerial IncomingItems::whereIs(const QString& number, qint64 product) const {
  // A number on the same product returns at once; one found only on other products gives
  // OtherProduct after the whole scan. With units A on product 1 and A on product 2, asking for A
  // on product 2 first sets OtherProduct, then returns SameProduct.
  NoteSerial found = NoteSerial::Free;
  for (const auto& u : units_) {
    if (u.number != number) continue;
    if (u.product == product) return NoteSerial::SameProduct;
    found = NoteSerial::OtherProduct;
  }
  return found;
}

// Units are kept newest first, like the rows.
void IncomingItems::addUnit(const IncomingUnit& unit) { units_.insert(units_.begin(), unit); }

void IncomingItems::removeUnit(qint64 product, const QString& number) {
  std::erase_if(units_, [&](const IncomingUnit& u) { return u.product == product && u.number == number; });
}

int IncomingItems::firstCountMismatch() const {
  for (int i = 0; i < int(rows_.size()); ++i)
    if (rows_[i].serial && Decimal::fromInt(countOf(rows_[i].product)) != rows_[i].quantity) return i;
  return -1;
}

// Whole units a serial row may take: a quantity of 3.00 allows 3.
int serialLimit(const IncomingItem& row) { return int(row.quantity.rounded(0).integerPart()); }

QStringList itemTexts(const IncomingItem& row) {
  // A loaded row shows its stored price with three places, as typed rows with six.
  const auto price = row.state == ItemState::Loaded ? u"0.000" : u"0.000000";
  return {row.name,
          row.fiscalClass,
          row.taxSituation,
          row.unit,
          two(row.quantity),
          text::formatNumber(row.unitPrice, price),
          two(row.discountPercent),
          two(row.subtotal),
          two(row.icmsRate),
          two(row.ipiRate),
          two(row.ipiValue),
          QString::number(row.product),
          QString::number(int(row.state)),
          row.serial ? "1" : "0",
          two(row.discountAmount)};
}

QString serialCountMessage(const IncomingItem& row) {
  return "A Quantidade de Nº Serie Cadastrada para o Produto abaixo\né diferente da Quantidade declarada, Por "
         "favor Verifique!\n\nProduto: " +
         row.name + "\n" + "Referencia: " + row.reference;
}

QString serialLimitMessage(int count) {
  return "O Quantidade de Itens Cadastrado(s) é inferior a Quantidade de Nº de Série (" +
         two(Decimal::fromInt(count + 1)) + ") que está tentando Cadastrar." + "\n\n" +
         "Por favor Corrija os dados do Produto.";
}

QString serialFewerMessage(int count) {
  return "O Quantidade de Itens Cadastrado(s) é superior a Quantidade de Nº de Série (" + two(Decimal::fromInt(count)) +
         ")." + "\n" + "Por favor, corrija os dados do Produto antes de Salvar a Nota.";
}

QString serialConflictMessage(const SerialConflict& why) {
  switch (why.kind) {
    case SerialConflict::ProductReference:
      return "Esse Nº de Série já está Cadastrado para o Produto:\n" + why.product + " como Referência." + "\n" +
             "Digite um outro diferente.";
    case SerialConflict::Sold:
      return "Esse Nº de Série já foi utilizado para a venda do\nProduto: " + why.product + "\n" +
             "Referência: " + why.reference + "\n" + "Digite um outro diferente.";
    case SerialConflict::InStock:
      // InStock leaves the switch and takes the message after it.
      break;
  }
  return "Esse Nº de Série já está Cadastrado para o Produto:\n" + why.product + "  Referência: " + why.reference +
         "\n" + "Digite um outro diferente.";
}

}  // namespace vexo::fiscal
