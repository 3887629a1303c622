#pragma once
// A column that a grid lists, and the text of a value as the grids show it:
// what the windows' grids and the web monitor's pages share, without widgets.
#include <QString>

#include "shared/db/value.h"

namespace vexo::data {

struct GridColumn {
  QString field;
  QString title;
  QString format;  // a number or date pattern ("###,##0.00", "dd/mm/yyyy"); empty: the field's own form
};

// The text of a value as the grids show it (Brazilian separators).
QString displayText(const db::Value& value, const QString& format = {});

}  // namespace vexo::data
