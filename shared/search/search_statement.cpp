/*
 * Builds the SQL text and the status strings of the generic search window from a SearchConfig.
 * check() rejects any table, field or caption that is not an identifier of at most 63 characters,
 * because selectList() and searchStatement() splice those names straight into the statement. Only
 * the typed text stays outside the statement: it is bound later as :1, using the pattern from
 * searchPattern(). fieldListEntries() and searchField() map the field-list entries, which skip the
 * hidden leading columns, back to the fields.
 */
#include "shared/search/search_statement.h"

#include <QRegularExpression>
#include <stdexcept>

namespace vexo::search {
namespace {

bool plain(const QString& name, bool qualified) {
  static const QRegularExpression identifier("^[A-Za-z][A-Za-z0-9_$]*$");
  // The one optional dotted part allows a table-qualified field such as "GrupoP.nome". A second
  // dot fails the match.
  static const QRegularExpression qualifiedIdentifier("^[A-Za-z][A-Za-z0-9_$]*(\\.[A-Za-z][A-Za-z0-9_$]*)?$");
  return name.size() <= 63 && (qualified ? qualifiedIdentifier : identifier).match(name).hasMatch();
}

void require(bool ok, const QString& what) {
  if (!ok) throw std::invalid_argument(("search window: not a plain identifier: " + what).toStdString());
}

}  // namespace

void SearchConfig::check() const {
  require(plain(table, false), table);
  require(joinTable.isEmpty() || plain(joinTable, false), joinTable);
  require(!fields.isEmpty() && fields.size() == captions.size(), "fields and captions");
  require(!hasJoin() || fields.size() > 1, "join without a linking field");
  for (const QString& f : fields) require(plain(f, true), f);
  for (const QString& c : captions) require(c.isEmpty() || plain(c, false), c);
  // Comparing each entry with its own index forces the list to be 0, 1, 2, ... in order, which
  // fieldListEntries() and searchField() rely on. A list of {1} alone fails, since
  // hiddenColumns[0] is 1.
  for (int i = 0; i < hiddenColumns.size(); ++i)
    require(hiddenColumns[i] == i, "hidden columns must be the first ones");
}

QString SearchConfig::selectList() const {
  // An empty caption leaves a trailing space, so hidden keys with no alias come out as
  // "CodSubGrupoP , CodgrupoP , ...".
  QString list = fields.value(0) + " " + captions.value(0);
  for (int i = 1; i < fields.size(); ++i) list += ", " + fields[i] + " " + captions.value(i);
  return list;
}

QStringList SearchConfig::fieldListEntries() const {
  QStringList entries = captions;
  int deleted = 0;
  for (int hidden : hiddenColumns) {
    // Each earlier removal shifts the later captions left. Hidden {0, 1} over four captions
    // removes index 0, then index 1 - 1 = 0, which leaves the last two.
    int at = hidden - deleted;
    if (at >= 0 && at < entries.size()) {
      entries.removeAt(at);
      ++deleted;
    }
  }
  return entries;
}

// QStringList::value returns an empty string past the end instead of failing.
QString SearchConfig::searchField(int entry) const { return fields.value(int(hiddenColumns.size()) + entry); }

QString bareColumn(const QString& field) { return field.section('.', -1); }

QString searchStatement(const SearchConfig& config, const QString& field) {
  QString sql = "Select " + config.selectList() + " from " + config.table;
  if (config.hasJoin()) {
    // The link is the unqualified second field: "SUBGRUPOP.CodgrupoP" gives ON (GRUPOP.CodgrupoP =
    // SUBGRUPOP.CodgrupoP).
    const QString link = bareColumn(config.fields[1]);
    sql += " RIGHT OUTER JOIN " + config.joinTable + " ON (" + config.table + "." + link + " = " + config.joinTable +
           "." + link + ")";
  }
  return sql + " where Upper(" + field + ") like upper(:1)";
}

QString searchPattern(MatchMode mode, const QString& text) {
  switch (mode) {
    case MatchMode::Contains:
      return "%" + text + "%";
    case MatchMode::StartsWith:
      return text + "%";
    case MatchMode::Equals:
      break;
  }
  return text;
}

QString toggledSort(const QString& currentClause, const QString& field) {
  const QString ascending = "ORDER BY " + field;
  return currentClause == ascending ? ascending + " DESC" : ascending;
}

QString foundText(int rows, const QString& table) {
  // Only this table name, in any case, switches the noun. An empty or any other table counts
  // products.
  const QString noun = table.compare(u"CADASTRO", Qt::CaseInsensitive) == 0 ? "Cliente" : "Produto";
  if (rows == 0) return "  Nenhum " + noun + " encontrado";
  if (rows == 1) return "  1 " + noun + " encontrado";
  return " " + QString::number(rows) + " " + noun + "s encontrados";
}

QString browsingText(int rows) {
  return rows == 0 ? QStringLiteral("Nenhum Registro Localizado")
                   : QStringLiteral("Dois cliques no registro desejado, para vizualiza-lo.");
}

}  // namespace vexo::search
