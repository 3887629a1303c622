#pragma once
// The outgoing note's item list on the screen: its columns, and its rows.
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_itens.h"

class QTreeWidget;

namespace vexo::fiscal {

// The item list's columns; the product key sits in the last, hidden one.
void setUpItemView(QTreeWidget* view);
void showItems(QTreeWidget* view, const NoteItemList& items);

}  // namespace vexo::fiscal
