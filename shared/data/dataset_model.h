#pragma once
// A Qt table model over a dataset, for the windows' grids: the columns a
// window lists with their titles and formats, read-only, following the
// dataset's rows and its current row. The view fetches rows as it scrolls.
#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <functional>

#include "shared/data/dataset.h"
#include "shared/data/grid_column.h"

namespace vexo::data {

class DatasetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  DatasetModel(Dataset* dataset, QList<GridColumn> columns, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  Dataset* dataset() const { return dataset_; }
  const QList<GridColumn>& gridColumns() const { return columns_; }
  // Changes a column's title (the captions of a person kind).
  void setTitle(int column, const QString& title);
  // Keeps a view's current row and the dataset's current row together.
  void follow(QItemSelectionModel* selection);

 private:
  Dataset* dataset_;
  QList<GridColumn> columns_;
  int rows_ = 0;  // the dataset's rows as announced to the views
};

}  // namespace vexo::data
