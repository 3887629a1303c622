#include "retaguarda/fiscal/invoices/header_rows.h"

#include <QStringList>

namespace vexo::fiscal {

qint64 insertHeaderRow(db::Transaction& t, const QString& table, const QString& keyColumn, const db::Params& row) {
  QStringList columns, values;
  for (const auto& [name, value] : row.items()) {
    columns << name;
    values << ":" + name;
  }
  return t
      .executeReturning("insert into " + table + " (" + columns.join(", ") + ")\nvalues (" + values.join(", ") +
                            ")\nreturning " + keyColumn,
                        row)[0]
      .toInt64();
}

void updateHeaderRow(db::Transaction& t, const QString& table, const QString& keyColumn, qint64 key, db::Params row) {
  QStringList sets;
  for (const auto& [name, value] : row.items()) sets << name + " = :" + name;
  const QString keyParam = keyColumn + "__KEY";
  row.set(keyParam, key);
  t.execute("update " + table + " set " + sets.join(", ") + "\nwhere " + keyColumn + " = :" + keyParam, row);
}

}  // namespace vexo::fiscal
