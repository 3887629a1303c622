/*
 * Lists the unique keys the station tables need and adds them to a database that lacks them.
 * addUniqueKeys walks the list in one transaction. A key already present is recorded as present. A
 * key whose columns already hold shared values is refused, along with those values as duplicatesOf
 * finds them. Otherwise the constraint is added and committed at once. describe turns the
 * resulting report into Portuguese lines for the tool's output.
 */
#include "db/unique_keys.h"

namespace vexo::db {

// Each entry gives the constraint name, its table, its columns as written in SQL and joined by ',
// ', and the key column used to name the rows that share a value.
const std::vector<UniqueKey>& stationUniqueKeys() {
  static const std::vector<UniqueKey> keys = {
      {"UQ_PRODUTOS_REFERENCIA", "PRODUTOS", "REFERENCIA", "COD_PRODUTOS"},
      {"UQ_BOMBA_ID_BOMBA", "BOMBA", "ID_BOMBA", "COD_BOMBA"},
      {"UQ_TANQUE_ID_TANQUE", "TANQUE", "ID_TANQUE", "COD_TANQUE"},
      {"UQ_BICO_BOMBA_ID_BICO", "BICO", "COD_BOMBA, ID_BICO", "COD_BICO"},
  };
  return keys;
}

bool hasConstraint(Transaction& transaction, const QString& name) {
  return transaction
             .scalar("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = :NAME",
                     {{"NAME", name}})
             .toInt64() > 0;
}

// Rows with a null in the key never clash, as in the constraint itself.
// The names come from the fixed list above, never from input.
std::vector<DuplicateValue> duplicatesOf(Transaction& transaction, const UniqueKey& key) {
  // The separator must match the ', ' used in the list above.
  const QStringList columns = key.columns.split(", ");
  QStringList texts, notNull;
  for (const QString& c : columns) {
    // Casting to text lets values of any type join with ', ', so nozzle number 1 of pump 11
    // becomes '11, 1'.
    texts << "cast(" + c + " as varchar(40))";
    notNull << c + " is not null";
  }
  const QString sql = "select " + texts.join(" || ', ' || ") + ", list(" + key.key + ", ', '), count(*) from " +
                      key.table + " where " + notNull.join(" and ") + " group by " + key.columns +
                      " having count(*) > 1 order by " + key.columns;
  std::vector<DuplicateValue> out;
  for (const Row& row : transaction.select(sql))
    out.push_back({row[0].toString(), row[1].toString(), row[2].toInt64()});
  return out;
}

UniqueKeysReport addUniqueKeys(const Attachment& attachment) {
  UniqueKeysReport report;
  Transaction transaction(attachment);
  for (const UniqueKey& key : stationUniqueKeys()) {
    if (hasConstraint(transaction, key.name)) {
      report.present << key.name;
      continue;
    }
    auto duplicates = duplicatesOf(transaction, key);
    if (!duplicates.empty()) {
      report.refused.emplace_back(key, std::move(duplicates));
      continue;
    }
    // Committed at once, so each added key stands on its own before the next key is checked.
    transaction.executeDdl("ALTER TABLE " + key.table + " ADD CONSTRAINT " + key.name + " UNIQUE (" + key.columns +
                           ")");
    transaction.commit();
    transaction.start();
    report.added << key.name;
  }
  // Ends the transaction even when no key was added.
  transaction.commit();
  return report;
}

// Refused keys come first, each followed by one line per shared value, e.g. '  ID_BOMBA = 3 em 2
// linhas (COD_BOMBA 11, 12)'. Added keys follow, and the closing instruction appears only when
// some key was refused. Keys already present are not mentioned.
QString describe(const UniqueKeysReport& report) {
  QString out;
  for (const auto& [key, duplicates] : report.refused) {
    out += QStringLiteral("%1 (%2 de %3) não acrescentada: há linhas com o mesmo valor\n")
               .arg(key.name, key.columns, key.table);
    for (const DuplicateValue& d : duplicates)
      out += QStringLiteral("  %1 = %2 em %3 linhas (%4 %5)\n")
                 .arg(key.columns, d.values)
                 .arg(d.count)
                 .arg(key.key, d.rows);
  }
  for (const QString& name : report.added) out += name + " acrescentada\n";
  if (!report.refused.empty()) out += "dê a essas linhas valores próprios e execute a atualização de novo\n";
  return out;
}

}  // namespace vexo::db
