#pragma once
// The warranty state the listings draw from a warranty's end date: in force
// (green) from today's start on, otherwise, or without a date, none (red).
#include <QColor>
#include <QDate>
#include <QList>
#include <QStyledItemDelegate>

#include "shared/db/value.h"
#include "base/clock/clock.h"

namespace vexo::fiscal {

struct WarrantyState {
  QString text;  // " - Em Garantia -" or " - Sem Garantia -"
  QColor color;
};

// The texts of the two states; listings place them in their cells with
// blanks of their own.
struct WarrantyTexts {
  QString inForce = " - Em Garantia -";
  QString none = " - Sem Garantia -";
};

WarrantyState warrantyState(const db::Value& end, const QDate& today = vexo::clock().now().date(),
                            const WarrantyTexts& texts = {});

// Draws a grid column of warranty end dates as their states.
class WarrantyDelegate : public QStyledItemDelegate {
 public:
  explicit WarrantyDelegate(QObject* parent = nullptr, WarrantyTexts texts = {})
      : QStyledItemDelegate(parent), texts_(std::move(texts)) {}
  // The state's text at Index, as drawn.
  QString displayed(const QModelIndex& index) const;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  WarrantyTexts texts_;
};

}  // namespace vexo::fiscal
