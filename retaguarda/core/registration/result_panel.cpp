/*
 * Builds the search-result overlay in two steps: makeResultPanel makes a hidden titled box around
 * a read-only grid that selects one whole row, and showRows later gives that grid a model over the
 * found dataset; showing the box is left to the caller.
 */
#include "retaguarda/core/registration/result_panel.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "shared/data/dataset_model.h"

namespace vexo::retaguarda {

ResultPanel makeResultPanel(const QString& title, const QString& panelName, const QString& gridName, QWidget* parent) {
  ResultPanel r;
  r.panel = new QGroupBox(title, parent);
  r.panel->setObjectName(panelName);
  // It lies over the entries: drawn on the window's colour, not see-through.
  r.panel->setAutoFillBackground(true);
  r.grid = new QTableView(r.panel);
  r.grid->setObjectName(gridName);
  r.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  r.grid->setSelectionMode(QAbstractItemView::SingleSelection);
  r.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  r.grid->verticalHeader()->hide();
  (new QVBoxLayout(r.panel))->addWidget(r.grid);
  r.panel->hide();
  return r;
}

void showRows(QTableView* grid, data::Dataset* found, const QList<data::GridColumn>& columns) {
  // The model is parented to the grid, so Qt deletes it with the grid.
  auto* model = new data::DatasetModel(found, columns, grid);
  grid->setModel(model);
  model->follow(grid->selectionModel());
}

}  // namespace vexo::retaguarda
