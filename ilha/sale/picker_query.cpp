/*
 * Pairs one dataset with the grid that shows it for a sale-screen picker. The constructor makes
 * the grid row-selecting and read-only and routes column-title clicks to sortByColumn, setColumns
 * gives the grid its model, and open runs a statement with a sort line appended. A title click
 * reopens the last statement and parameters with the toggled sort; the sort line lives in the
 * caller's string, so it outlives the picker.
 */
#include "ilha/sale/picker_query.h"

#include <QHeaderView>

#include "shared/search/search_statement.h"
#include "shared/ui/prompt.h"

namespace vexo::ilha {

PickerQuery::PickerQuery(data::TDM1& dm, QString name, QTableView* grid, QString& rememberedSort, QObject* parent)
    : QObject(parent), grid_(grid), sort_(rememberedSort) {
  dataset_ = new data::Dataset(std::move(name), {}, {}, this);
  dataset_->setTransaction(&dm.IBTransaction1());
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSectionsClickable(true);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &PickerQuery::sortByColumn);
}

void PickerQuery::setColumns(QList<data::GridColumn> columns, int stretch, data::DatasetModel* model) {
  model_ = model ? model : new data::DatasetModel(dataset_, std::move(columns), this);
  grid_->setModel(model_);
  model_->follow(grid_->selectionModel());
  QHeaderView* header = grid_->horizontalHeader();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(stretch, QHeaderView::Stretch);
}

void PickerQuery::open(const QString& statement, const QString& sortLine, const db::Params& params) {
  dataset_->close();
  statement_ = statement;
  params_ = params;
  // Written through the reference, so the picker class's remembered sort follows every open,
  // including one made by a click.
  sort_ = sortLine;
  dataset_->setSelectSql(sortLine.isEmpty() ? statement : statement + "\n" + sortLine);
  for (const auto& [name, value] : params.items()) dataset_->setParam(name, value);
  dataset_->open();
  if (!dataset_->isEmpty()) grid_->selectRow(0);
}

void PickerQuery::close() {
  dataset_->close();
  dataset_->setSelectSql({});
  statement_.clear();
}

void PickerQuery::sortByColumn(int column) {
  // A click before any open, before setColumns, or on a column outside the model's list does
  // nothing.
  if (!opened() || !model_ || column < 0 || column >= model_->gridColumns().size()) return;
  ui::BusyCursor busy;
  const QString field = model_->gridColumns()[column].field;
  open(statement_, search::toggledSort(sort_, field), params_);
}

}  // namespace vexo::ilha
