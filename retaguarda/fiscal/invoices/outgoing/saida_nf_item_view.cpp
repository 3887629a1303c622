/*
 * Sets up and fills the QTreeWidget that lists the outgoing note's items. Each row carries the
 * eleven cells itemCells gives, plus the product key in a twelfth, hidden column.
 */
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_item_view.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace vexo::fiscal {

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
  // The product name takes the spare width. Every other column sizes to its content.
  view->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  // Columns 5 to 10 (Quantidade through Valor IPI) hold numbers and are right-aligned. The header
  // is aligned here, and showItems aligns each row the same way.
  for (int column = 5; column <= 10; ++column) view->headerItem()->setTextAlignment(column, Qt::AlignRight);
  view->setColumnHidden(11, true);  // the product key
}

void showItems(QTreeWidget* view, const NoteItemList& items) {
  // Clearing first makes the view show exactly the list's rows, in the list's order, with nothing
  // left from an earlier note.
  view->clear();
  for (const NoteItem& item : items.rows()) {
    auto* row = new QTreeWidgetItem(view, itemCells(item) << QString::number(item.productKey));
    for (int column = 5; column <= 10; ++column) row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
}

}  // namespace vexo::fiscal
