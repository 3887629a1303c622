#pragma once
// The warranty state the listings draw from a warranty's end date: in force
// (green) from today's start on, otherwise, or without a date, none (red).
#include <QColor>
#include <QDate>
#include <QList>
#include <QStyledItemDelegate>

#include "shared/db/value.h"

namespace vexo::fiscal {

struct WarrantyState {
  QString text;  // " - Em Garantia -" or " - Sem Garantia -"
  QColor color;
};

WarrantyState warrantyState(const db::Value& end, const QDate& today = QDate::currentDate());

// Draws a grid column of warranty end dates as their states.
class WarrantyDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The state's text at Index, as drawn.
  QString displayed(const QModelIndex& index) const;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace vexo::fiscal
