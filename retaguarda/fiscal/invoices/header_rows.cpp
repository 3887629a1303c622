/*
 * Builds the insert and update statements for a note's header from a db::Params whose item names
 * are the column names, and stamps the audit columns. It also guards a save against a row that was
 * changed elsewhere. refuseIfChangedSince throws ChangedElsewhere carrying the stored row, and
 * tellChangedElsewhere turns that exception into a warning box listing the chosen columns.
 */
#include "retaguarda/fiscal/invoices/header_rows.h"

#include <QStringList>

#include "base/text/format.h"
#include "shared/data/changed_elsewhere.h"
#include "shared/ui/prompt.h"

namespace vexo::fiscal {

// Each column is bound by a parameter of its own name. The new key comes back from the statement's
// returning clause.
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
  // The key's parameter takes a __KEY suffix, so it never clashes with a parameter of the same
  // name when Row also sets the key column.
  const QString keyParam = keyColumn + "__KEY";
  row.set(keyParam, key);
  t.execute("update " + table + " set " + sets.join(", ") + "\nwhere " + keyColumn + " = :" + keyParam, row);
}

void stampHeaderRow(db::Params& row, const AuditStamp& stamp) {
  row.set("ULTATUAL", stamp.now);
  row.set("ULTATUALCODSETORUSER", stamp.user);
  row.set("ULTATUALCODSETOR", stamp.sector);
}

ChangedElsewhere::ChangedElsewhere(db::Row stored)
    : db::DbError(data::kChangedElsewhereMessage), stored_(std::move(stored)) {}

namespace {

QString changedElsewhereText(const ChangedElsewhere& refusal, const std::vector<std::pair<QString, QString>>& shown) {
  const db::Row& row = refusal.stored();
  auto text = [&](const QString& column) {
    // A column missing from the stored row shows empty, just as a null does. Decimals are shown as
    // money.
    const db::Value v = row.has(column) ? row[column] : db::Value();
    if (v.isNull()) return QString();
    if (std::holds_alternative<Decimal>(v.storage())) return text::formatMoney(v.toDecimal());
    return v.toString();
  };
  QStringList theirs;
  for (const auto& [caption, column] : shown) theirs << caption + " " + text(column);
  return data::changedElsewhereText("esta Nota Fiscal", row.has("ULTATUAL") ? row["ULTATUAL"] : db::Value(), theirs,
                                    "Para alterar a nota, cancele a alteração, confira a nota como está gravada e "
                                    "altere-a de novo.");
}

}  // namespace

bool tellChangedElsewhere(const std::exception& error, const std::vector<std::pair<QString, QString>>& shown) {
  const auto* changed = dynamic_cast<const ChangedElsewhere*>(&error);
  if (!changed) return false;
  ui::prompt().message("Atenção!", changedElsewhereText(*changed, shown), ui::Icon::Warning);
  return true;
}

void refuseIfChangedSince(db::Transaction& t, const QString& table, const QString& keyColumn, qint64 key,
                          const std::optional<db::Value>& read) {
  // A new note carries no read stamp, so nothing is checked.
  if (!read) return;
  db::Params asRead{{"K", key}};
  data::bindStampRead(asRead, *read);
  const QString where = " where " + keyColumn + " = :K";
  // This select finds the row only while its stamp still matches the one read. Only when it does
  // not is the whole row read, so the box can show the other station's values.
  if (t.selectOne("select 1 from " + table + where + " and " + data::stampAsReadSql(), asRead)) return;
  auto row = t.selectOne("select * from " + table + where, {{"K", key}});
  if (!row) return;  // gone: the caller's lock has told it already
  throw ChangedElsewhere(std::move(*row));
}

}  // namespace vexo::fiscal
