#pragma once
// The query and grid of the sale screen's pickers: a statement, the sort
// line that a click on a column title toggles (ascending, then descending),
// and the grid over the rows. The sort line is remembered by the picker
// class for the life of the program.
#include <QObject>
#include <QTableView>

#include "shared/data/data_module.h"
#include "shared/data/dataset_model.h"

namespace vexo::ilha {

class PickerQuery : public QObject {
  Q_OBJECT
 public:
  // RememberedSort: the picker class's sort line ("ORDER BY ..." or empty).
  PickerQuery(data::TDM1& dm, QString name, QTableView* grid, QString& rememberedSort, QObject* parent);

  // The grid's columns; a model over the query is made for them unless one
  // is given. Column Stretch takes the room left; the others fit their texts.
  void setColumns(QList<data::GridColumn> columns, int stretch, data::DatasetModel* model = nullptr);
  data::Dataset* dataset() const { return dataset_; }
  data::DatasetModel* model() const { return model_; }

  // Opens the statement followed by its sort line (which is remembered).
  void open(const QString& statement, const QString& sortLine, const db::Params& params = {});
  // Closes the query and empties its text.
  void close();
  bool opened() const { return dataset_->isActive(); }
  bool hasRows() const { return opened() && !dataset_->isEmpty(); }
  // A click on a column title: sorts by its field, descending when it was
  // sorted ascending by it; nothing before the query was opened.
  void sortByColumn(int column);

 private:
  data::Dataset* dataset_;
  data::DatasetModel* model_ = nullptr;
  QTableView* grid_;
  QString& sort_;
  QString statement_;
  db::Params params_;
};

}  // namespace vexo::ilha
