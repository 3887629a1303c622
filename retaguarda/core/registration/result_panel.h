#pragma once
// The panel of what a name typed as a search found (a company, a contact, a
// product): a titled box floating over its window, hidden until a search
// finds rows, around a read-only grid whose rows are chosen one at a time.
#include <QGroupBox>
#include <QList>
#include <QTableView>

#include "shared/data/grid_column.h"

namespace vexo::data {
class Dataset;
}

namespace vexo::retaguarda {

struct ResultPanel {
  QGroupBox* panel = nullptr;
  QTableView* grid = nullptr;
};

// A hidden panel with its empty grid; the names are the objects' own.
ResultPanel makeResultPanel(const QString& title, const QString& panelName, const QString& gridName, QWidget* parent);

// The grid shows FOUND's COLUMNS, its chosen row following the dataset's
// current row.
void showRows(QTableView* grid, data::Dataset* found, const QList<data::GridColumn>& columns);

}  // namespace vexo::retaguarda
