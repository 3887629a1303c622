#include "retaguarda/fiscal/invoices/outgoing/saida_nf_itens.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "base/text/format.h"

namespace vexo::fiscal {
namespace {

Decimal readOrZero(const QString& text) { return listNumber(text).value_or(Decimal()); }

QString textOf(const db::Value& value) { return value.isNull() ? QString() : value.toString(); }

// A stored number in the list's form; null gives an empty text.
QString shown(const db::Value& value, QString (*format)(const Decimal&)) {
  return value.isNull() ? QString() : format(value.toDecimal());
}

db::Value textValue(const QString& text) { return text.isEmpty() ? db::Value() : db::Value(text); }

}  // namespace

QString quantityText(const Decimal& value) { return text::formatNumber(value, u"0.00"); }
QString priceText(const Decimal& value) { return text::formatNumber(value, u"0.000"); }
QString amountText(const Decimal& value) { return text::formatNumber(value, u"0.00"); }
QString rateText(const Decimal& value) { return text::formatNumber(value, u"0"); }

std::optional<Decimal> listNumber(const QString& text) { return text::parseNumber(text); }

NoteItem NoteItem::fromEntry(const EnteredItem& e) {
  return {.reference = e.reference,
          .name = e.name,
          .ncm = e.classification,
          .situation = e.situation,
          .unit = e.unit,
          .quantity = quantityText(e.quantity),
          .unitPrice = priceText(e.unitPrice),
          .subtotal = amountText(e.subtotal),
          .icmsRate = rateText(e.icmsRate),
          .ipiRate = rateText(e.ipiRate),
          .ipiValue = amountText(e.ipiValue),
          .productKey = e.productKey};
}

ListedItem NoteItem::amounts() const {
  return {.quantity = readOrZero(quantity),
          .unitPrice = readOrZero(unitPrice),
          .discountPercent = {},
          .subtotal = readOrZero(subtotal),
          .ipiRate = readOrZero(ipiRate),
          .ipiValue = readOrZero(ipiValue)};
}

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
          .icmsRate = readOrZero(icmsRate),
          .ipiRate = a.ipiRate,
          .ipiValue = a.ipiValue,
          .productKey = productKey,
          .serial = false,
          .observation = {}};
}

int NoteItemList::find(const QString& reference) const {
  for (int i = 0; i < size(); ++i)
    if (rows_[i].reference == reference) return i;
  return -1;
}

void NoteItemList::addOnTop(NoteItem item) { rows_.insert(rows_.begin(), std::move(item)); }

void NoteItemList::merge(int row, const Decimal& added) {
  NoteItem& item = rows_.at(row);
  ListedItem a = item.amounts();
  mergeOutgoing(a, added);
  item.quantity = quantityText(a.quantity);
  item.subtotal = amountText(a.subtotal);
  item.ipiValue = amountText(a.ipiValue);
}

NoteItem NoteItemList::takeAt(int row) {
  NoteItem item = rows_.at(row);
  rows_.erase(rows_.begin() + row);
  return item;
}

NoteTotals NoteItemList::totals() const { return sumItems(taxes(), UnreadableRate::CountsAsZero); }

std::vector<RowTaxes> NoteItemList::taxes() const {
  std::vector<RowTaxes> out;
  for (const NoteItem& item : rows_)
    out.push_back({readOrZero(item.subtotal), listNumber(item.icmsRate), listNumber(item.ipiRate)});
  return out;
}

NoteItemList NoteItemList::read(db::Transaction& t, qint64 codPedidos) {
  NoteItemList list;
  // Numbered from the top when written: the first stays on top.
  for (const db::Row& r : t.select("select * from PEDIDOS_ITENS where COD_PEDIDOS = :Cod_Pedidos "
                                   "order by NUM_ITEM, COD_PEDIDOS_ITENS",
                                   {{"Cod_Pedidos", codPedidos}})) {
    list.rows_.push_back({.reference = textOf(r["REF_PRODUTOS"]),
                          .name = textOf(r["PRODUTO"]),
                          .ncm = textOf(r["CODIGO_NCM"]),
                          .situation = textOf(r["S_TRIB"]),
                          .unit = textOf(r["APR_UND"]),
                          .quantity = shown(r["QUANTIDADE"], quantityText),
                          .unitPrice = shown(r["PRC_VENDA"], priceText),
                          .subtotal = shown(r["SUBTOTAL"], amountText),
                          .icmsRate = shown(r["ALIQUOTA_ICMS"], rateText),
                          .ipiRate = shown(r["ALIQUOTA_IPI"], rateText),
                          .ipiValue = shown(r["VALOR_IPI"], amountText),
                          .productKey = r["COD_PRODUTOS"].toInt64()});
  }
  return list;
}

void NoteItemList::write(db::Transaction& t, qint64 codPedidos, const db::Value& soldAt) const {
  t.execute("delete from PEDIDOS_ITENS where COD_PEDIDOS = :COD_PEDIDOS", {{"COD_PEDIDOS", codPedidos}});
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
         {"ICMS", readOrZero(item.icmsRate)},
         {"IPI", a.ipiRate},
         {"VALOR_IPI", a.ipiValue},
         {"COD_PRODUTOS", item.productKey},
         {"NUM_ITEM", ++number},
         {"DATAHORA", soldAt}});
  }
}

void setUpItemView(QTreeWidget* view) {
  view->setColumnCount(12);
  view->setHeaderLabels({"Referência", "Produto", "C.T.", "Sit.Trib.", "Unidade", "Quantidade", "Valor Unitário",
                         "Sub-Total", "ICMS (%)", "IPI (%)", "Valor IPI", "Cod_Produto"});
  view->setRootIsDecorated(false);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setAllColumnsShowFocus(true);
  view->header()->setStretchLastSection(false);
  view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  view->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  for (int column = 5; column <= 10; ++column) view->headerItem()->setTextAlignment(column, Qt::AlignRight);
  view->setColumnHidden(11, true);  // the product key
}

void showItems(QTreeWidget* view, const NoteItemList& items) {
  view->clear();
  for (const NoteItem& item : items.rows()) {
    auto* row = new QTreeWidgetItem(
        view, {item.reference, item.name, item.ncm, item.situation, item.unit, item.quantity, item.unitPrice,
               item.subtotal, item.icmsRate, item.ipiRate, item.ipiValue, QString::number(item.productKey)});
    for (int column = 5; column <= 10; ++column) row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
}

}  // namespace vexo::fiscal
