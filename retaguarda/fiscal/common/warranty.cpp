/*
 * Turns a warranty's end date into a text and a colour, and a grid delegate applies them to each
 * cell of its column. The delegate finds the cell's field through the DatasetModel's grid columns
 * and leaves cells of any other model as the base class set them. displayed runs the same path to
 * return the text.
 */
#include "retaguarda/fiscal/common/warranty.h"

#include "shared/data/dataset.h"
#include "shared/data/dataset_model.h"
#include "base/clock/clock.h"

namespace vexo::fiscal {

WarrantyState warrantyState(const db::Value& end, const QDate& today, const WarrantyTexts& texts) {
  // The end date is compared with the start of today, so an end date of today at 00:00 still
  // counts as in force.
  if (!end.isNull() && end.toDateTime() >= today.startOfDay()) return {texts.inForce, QColor(0, 128, 0)};
  return {texts.none, Qt::red};
}

void WarrantyDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const auto* model = qobject_cast<const data::DatasetModel*>(index.model());
  if (!model) return;
  const QString field = model->gridColumns()[index.column()].field;
  const WarrantyState state =
      warrantyState(model->dataset()->fieldAt(index.row(), field), clock().now().date(), texts_);
  option->text = state.text;
  // A selected row keeps the selection's own text colour: red on its blue cannot be read.
  option->palette.setColor(QPalette::Text, state.color);
}

QString WarrantyDelegate::displayed(const QModelIndex& index) const {
  QStyleOptionViewItem option;
  initStyleOption(&option, index);
  return option.text;
}

}  // namespace vexo::fiscal
