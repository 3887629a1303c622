#include "retaguarda/fiscal/invoices/header_rows.h"

#include <QStringList>

#include "base/text/format.h"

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

void stampHeaderRow(db::Params& row, const AuditStamp& stamp) {
  row.set("ULTATUAL", stamp.now);
  row.set("ULTATUALCODSETORUSER", stamp.user);
  row.set("ULTATUALCODSETOR", stamp.sector);
}

ChangedElsewhere::ChangedElsewhere(db::Row stored)
    : db::DbError("O registro foi alterado por outra estação depois de lido aqui."), stored_(std::move(stored)) {}

QString changedElsewhereText(const ChangedElsewhere& refusal, const std::vector<std::pair<QString, QString>>& shown) {
  const db::Row& row = refusal.stored();
  auto text = [&](const QString& column) {
    const db::Value v = row.has(column) ? row[column] : db::Value();
    if (v.isNull()) return QString();
    if (std::holds_alternative<Decimal>(v.storage())) return text::formatMoney(v.toDecimal());
    return v.toString();
  };
  QString when;
  if (row.has("ULTATUAL") && !row["ULTATUAL"].isNull())
    when = " em " + text::formatDateTime(row["ULTATUAL"].toDateTime(), u"dd/mm/yyyy hh:nn");
  QStringList lines{"Outra estação gravou esta Nota Fiscal" + when + ", depois que ela foi aberta aqui.", "",
                    "Como está gravada agora:"};
  for (const auto& [caption, column] : shown) lines << "   " + caption + " " + text(column);
  lines << ""
        << "Os valores digitados aqui continuam na tela e não foram gravados. Para alterar a nota, cancele a "
           "alteração, confira a nota como está gravada e altere-a de novo.";
  return lines.join('\n');
}

void refuseIfChangedSince(db::Transaction& t, const QString& table, const QString& keyColumn, qint64 key,
                          const std::optional<db::Value>& read) {
  if (!read) return;
  const db::Value& readStamp = *read;
  auto row = t.selectOne("select * from " + table + " where " + keyColumn + " = :K", {{"K", key}});
  if (!row) return;  // gone: the caller's lock has told it already
  const db::Value stamp = (*row)["ULTATUAL"];
  const bool same =
      stamp.isNull() ? readStamp.isNull() : !readStamp.isNull() && stamp.toDateTime() == readStamp.toDateTime();
  if (!same) throw ChangedElsewhere(std::move(*row));
}

}  // namespace vexo::fiscal
