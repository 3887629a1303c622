#pragma once
// The statements of the generic search window, apart from the window: the
// select list with the captions as aliases, the condition on the chosen
// field (the text always travels as the statement's one parameter), the
// sort clause that a click on a column title toggles, and the status texts.
#include <QList>
#include <QString>
#include <QStringList>

namespace vexo::search {

enum class MatchMode { Contains, StartsWith, Equals };

struct SearchConfig {
  QString table;
  QString joinTable;         // empty: no join
  QStringList fields;        // the key of Table first; with a join, the linking column second
  QStringList captions;      // one word per field: the column aliases
  QList<int> hiddenColumns;  // always the first columns

  // Throws std::invalid_argument when a table, field or caption is not a
  // plain SQL identifier (they come from the windows' code, never from input).
  void check() const;

  // Fields[0] + " " + Captions[0], ", " + Fields[i] + " " + Captions[i] ...
  QString selectList() const;
  // The entries of the field list: the captions without the hidden columns.
  QStringList fieldListEntries() const;
  // The field behind field-list entry Entry: Fields[number hidden + Entry].
  QString searchField(int entry) const;
  bool hasJoin() const { return !joinTable.isEmpty(); }
};

// The column of a field that may be qualified ("GRUPOP.NOME" -> "NOME").
QString bareColumn(const QString& field);
// "Select <list> from T [RIGHT OUTER JOIN J ON (T.F1 = J.F1)] where Upper(F) like upper(:1)".
QString searchStatement(const SearchConfig& config, const QString& field);
// The parameter for the text: "%t%", "t%" or "t".
QString searchPattern(MatchMode mode, const QString& text);
// The clause after a click on the title of Field's column: ascending, or
// descending when the current clause sorts ascending on that same field.
QString toggledSort(const QString& currentClause, const QString& field);
// The first status panel after a search of Table: "  Nenhum Produto
// encontrado", ...; a search of the customers (CADASTRO) counts customers,
// "  Nenhum Cliente encontrado", "  1 Cliente encontrado", " 7 Clientes
// encontrados".
QString foundText(int rows, const QString& table = {});
// The first status panel while browsing.
QString browsingText(int rows);

}  // namespace vexo::search
