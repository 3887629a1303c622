/*
 * Shows a Dataset as a read-only Qt table. The columns come from a fixed GridColumn list, and the
 * row count follows the rows the dataset has fetched so far. The constructor turns the dataset's
 * signals into Qt's model notifications: a reset becomes a model reset, a fetch opens an insert on
 * rowsAboutToBeFetched and closes it on rowsFetched, and a changed row repaints all its columns.
 * rows_ is the only count the views see, and it changes only inside those brackets. Views pull
 * further rows through canFetchMore and fetchMore as they scroll. follow() keeps a selection
 * model's current row and the dataset's current row together, in both directions.
 */
#include "shared/data/dataset_model.h"

namespace vexo::data {

DatasetModel::DatasetModel(Dataset* dataset, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), columns_(std::move(columns)), rows_(dataset->fetchedRowCount()) {
  connect(dataset_, &Dataset::rowsReset, this, [this] {
    beginResetModel();
    rows_ = dataset_->fetchedRowCount();
    endResetModel();
  });
  // rows_ moves to last + 1 between begin and end, so rowCount gives the new size once
  // endInsertRows runs; with 100 rows fetched and a batch of first 100, last 199, rows_ becomes
  // 200.
  connect(dataset_, &Dataset::rowsAboutToBeFetched, this, [this](int first, int last) {
    beginInsertRows({}, first, last);
    rows_ = last + 1;
  });
  // Each rowsAboutToBeFetched must be followed by a rowsFetched, or the insert bracket opened
  // above stays open.
  connect(dataset_, &Dataset::rowsFetched, this, [this] { endInsertRows(); });
  // One notification spans every column of the row, from column 0 to the last.
  connect(dataset_, &Dataset::rowChanged, this,
          [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

// Only the invisible root has rows and columns; any valid parent has none, as a flat table needs.
int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const GridColumn& column = columns_.at(index.column());
  db::Value value = dataset_->fieldAt(index.row(), column.field);
  // Display text goes through the shared displayText with the column's own format, so grids and
  // other readers show the same text.
  if (role == Qt::DisplayRole) return displayText(value, column.format);
  if (role == Qt::TextAlignmentRole) {
    const auto& s = value.storage();
    // Decimals and integers align right; every other kind of value aligns left.
    bool number = std::holds_alternative<Decimal>(s) || std::holds_alternative<std::int64_t>(s);
    return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
  }
  return {};
}

// Rows are fetched only at the root and only while the dataset reports more; the rows fetched come
// back through the signals connected in the constructor.
bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && dataset_->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
  if (!parent.isValid()) dataset_->fetchMore();
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal display headers get a title; a section past the column list gets nothing.
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= columns_.size()) return {};
  return columns_.at(section).title;
}

void DatasetModel::setTitle(int column, const QString& title) {
  // An out-of-range column or an unchanged title returns without emitting headerDataChanged.
  if (column < 0 || column >= columns_.size() || columns_[column].title == title) return;
  columns_[column].title = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void DatasetModel::follow(QItemSelectionModel* selection) {
  connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
    // The row guard stops the echo of a move that show() itself caused. The edit guard keeps the
    // view from moving the dataset off a row being edited.
    if (current.isValid() && current.row() != dataset_->currentRow() && !dataset_->isEditing())
      dataset_->moveTo(current.row());
  });
  auto show = [this, selection] {
    int row = dataset_->currentRow();
    // A current row of -1, or one not yet fetched into the model, is ignored. The row check keeps
    // setCurrentIndex from firing currentRowChanged again for a row that is already selected.
    if (row >= 0 && row < rowCount() && selection->currentIndex().row() != row)
      selection->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  };
  connect(dataset_, &Dataset::scrolled, selection, show);
  // After a reset the selection has lost its current index, so the dataset's row is selected
  // again; using selection as the context ends both connections with it.
  connect(this, &QAbstractItemModel::modelReset, selection, show);
}

}  // namespace vexo::data
