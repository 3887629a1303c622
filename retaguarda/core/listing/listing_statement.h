#pragma once
// The statements of the listing windows, apart from the windows: the select
// rebuilt from fixed lines, one condition line per filled filter with its
// values bound as parameters, and a sort line; and the sort that a click on
// a column title toggles (ascending, descending, ascending), whose
// expression comes only from the listing's own map of fields.
//
// A statement is kept as lines, as the windows rebuild it: the sort is one
// line of its own, so a title click takes the current one out and adds the
// next.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include "shared/db/value.h"

namespace vexo::data {
class Dataset;
}

namespace vexo::retaguarda::listing {

// One condition line of a filled filter (" and PRODUTOS.NOME like :NOME")
// and the values of its parameters.
struct Condition {
  QString line;
  db::Params params;
};

struct Statement {
  QStringList lines;
  db::Params params;
  QString text() const { return lines.join('\n'); }
};

// The fixed lines, the conditions in the listing's order, then the sort line.
Statement buildStatement(const QStringList& fixedLines, const QList<Condition>& conditions, const QString& sortLine);

// A text filter compared with LIKE: "%" + the text + "%".
QString containing(const QString& text);
// The bounds of a period of days. The end is the last instant of the day,
// bound as text to keep the server's precision (a tenth of a millisecond):
// the forecourt monitor stamps milliseconds, so a fueling in the day's last
// second belongs to the day.
QDateTime firstInstant(const QDate& day);
// The first day of the current month, where the listings' periods start.
QDate firstOfMonth();
QString lastInstant(const QDate& day);

// The SQL expression behind a grid column: the listing's map names the
// joined columns ("GRUPO" -> "GRUPOP.NOME"); other fields get the listing's
// table prefix ("PRODUTOS.") or stay as they are. Only names the caller's
// grid holds ever reach here, and they must be plain identifiers.
struct SortMap {
  QHash<QString, QString> expressions = {};  // by field name, upper case
  QString prefix = {};
  QString expression(const QString& field) const;
};

// The current sort clause of a window class ("ORDER BY ..."), kept for the
// life of the program: a listing opened again sorts as it was left.
QString currentSort(const QString& windowClass);
void setCurrentSort(const QString& windowClass, const QString& clause);

// A title click on Lines: the line equal to the current clause is taken out
// (ignoring case when asked), and "ORDER BY e" is added, or "ORDER BY e DESC"
// when the current clause is exactly "ORDER BY e". Returns the new clause.
QString sortByTitle(QStringList& lines, const QString& currentClause, const QString& expression,
                    Qt::CaseSensitivity matchCurrent = Qt::CaseSensitive);

// A title click on a window class's statement, from its current clause
// (Initial when the class has none yet); the class keeps the new clause.
class TitleSort {
 public:
  TitleSort(QString windowClass, SortMap map, QString initialClause,
            Qt::CaseSensitivity matchCurrent = Qt::CaseSensitive);
  // The statement text after a click on Field's title.
  QString clicked(const QString& statementText, const QString& field) const;
  QString clause() const;

 private:
  QString windowClass_;
  SortMap map_;
  QString initial_;
  Qt::CaseSensitivity match_;
};

// A title click on a dataset: its statement re-sorted, and the dataset
// reopened on it with the same parameters.
void sortDataset(data::Dataset& dataset, const TitleSort& sort, const QString& field);

}  // namespace vexo::retaguarda::listing
