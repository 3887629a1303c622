#pragma once
// Named parameters in SQL text: ":NAME" and ":1" become "?" placeholders,
// except inside string literals, quoted identifiers and comments, so that a
// text such as 'hh:mm' or a "::" stays as it is.
#include <QString>
#include <vector>

namespace vexo::db {

struct RewrittenSql {
  QString sql;                     // with "?" in place of each parameter
  std::vector<QString> positions;  // the parameter name of each "?", upper case
};

RewrittenSql rewriteNamedParameters(const QString& sql);

// The index just past the string literal, quoted identifier or comment that
// starts at `at` in the SQL text, or `at` when none starts there.
qsizetype skipSqlQuoted(const QString& sql, qsizetype at);

}  // namespace vexo::db
