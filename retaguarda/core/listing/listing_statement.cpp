/*
 * Builds the listing windows' statements as lists of lines and handles the sort that column-title
 * clicks toggle. buildStatement puts together the fixed lines, each condition's line with its
 * parameters, and an optional sort line. A process-wide map keeps each window class's current sort
 * clause. A click goes through TitleSort::clicked, which finds that clause in the statement text,
 * swaps it through sortByTitle and records the new one; sortDataset puts the result on a dataset
 * and reopens it.
 */
#include "retaguarda/core/listing/listing_statement.h"

#include <QRegularExpression>
#include <map>
#include <stdexcept>

#include "shared/data/dataset.h"
#include "shared/search/search_statement.h"
#include "base/clock/clock.h"

namespace vexo::retaguarda::listing {

Statement buildStatement(const QStringList& fixedLines, const QList<Condition>& conditions, const QString& sortLine) {
  Statement s;
  s.lines = fixedLines;
  for (const Condition& c : conditions) {
    s.lines << c.line;
    for (const auto& [name, value] : c.params.items()) s.params.set(name, value);
  }
  // An empty sort line adds no line, so the statement then ends with the last condition.
  if (!sortLine.isEmpty()) s.lines << sortLine;
  return s;
}

QString containing(const QString& text) { return "%" + text + "%"; }

QDate firstOfMonth() {
  // Any day of the month maps to the 1st of that month, taken from clock() rather than the system
  // time directly.
  const QDate today = clock().now().date();
  return {today.year(), today.month(), 1};
}

QDateTime firstInstant(const QDate& day) { return QDateTime(day, QTime(0, 0)); }

// The date is followed by " 23:59:59.9999" as text, so four decimal places reach the server.
QString lastInstant(const QDate& day) { return day.toString(u"yyyy-MM-dd") + QStringLiteral(" 23:59:59.9999"); }

QString SortMap::expression(const QString& field) const {
  // Only a letter followed by up to 62 letters, digits, '_' or '$' passes; spaces, dots, quotes
  // and operators throw invalid_argument before any look-up.
  static const QRegularExpression plain("^[A-Za-z][A-Za-z0-9_$]{0,62}$");
  if (!plain.match(field).hasMatch()) throw std::invalid_argument("not a sortable field: " + field.toStdString());
  auto it = expressions.find(field.toUpper());
  // The look-up upper-cases the field, but an unmapped field keeps its own case: "Nome" with
  // prefix "PRODUTOS." gives "PRODUTOS.Nome".
  return it != expressions.end() ? *it : prefix + field;
}

namespace {
std::map<QString, QString>& clauses() {
  // Keyed by the exact window class name and never cleared while the program runs.
  static std::map<QString, QString> byClass;
  return byClass;
}
}  // namespace

QString currentSort(const QString& windowClass) {
  auto it = clauses().find(windowClass);
  return it == clauses().end() ? QString() : it->second;
}

void setCurrentSort(const QString& windowClass, const QString& clause) { clauses()[windowClass] = clause; }

QString sortByTitle(QStringList& lines, const QString& currentClause, const QString& expression,
                    Qt::CaseSensitivity matchCurrent) {
  // An empty current clause removes nothing; otherwise every line equal to it after trimming is
  // removed, using the case rule given.
  if (!currentClause.isEmpty())
    lines.removeIf([&](const QString& line) { return line.trimmed().compare(currentClause, matchCurrent) == 0; });
  const QString clause = search::toggledSort(currentClause, expression);
  lines << clause;
  return clause;
}

TitleSort::TitleSort(QString windowClass, SortMap map, QString initialClause, Qt::CaseSensitivity matchCurrent)
    : windowClass_(std::move(windowClass)),
      map_(std::move(map)),
      initial_(std::move(initialClause)),
      match_(matchCurrent) {}

QString TitleSort::clause() const {
  const QString current = currentSort(windowClass_);
  // A class with no recorded clause, or an empty one, sorts by the initial clause.
  return current.isEmpty() ? initial_ : current;
}

QString TitleSort::clicked(const QString& statementText, const QString& field) const {
  QStringList lines = statementText.split('\n');
  QString current = clause();
  // The statement was rebuilt with its own sort line since (the window was
  // opened again): that line is the current clause.
  const auto holds = [&](const QString& clause) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.trimmed().compare(clause, match_) == 0; });
  };
  // Example: the recorded clause is "ORDER BY PRECO DESC" but the reopened window's text holds
  // only its initial "ORDER BY NOME". The toggle then starts from "ORDER BY NOME", so that line is
  // the one removed.
  if (!holds(current)) current = initial_;
  const QString next = sortByTitle(lines, current, map_.expression(field), match_);
  // Recorded before returning, so the next click, or the listing opened again, starts from the new
  // clause.
  setCurrentSort(windowClass_, next);
  return lines.join('\n');
}

void sortDataset(data::Dataset& dataset, const TitleSort& sort, const QString& field) {
  dataset.setSelectSql(sort.clicked(dataset.selectSql(), field));  // closes it
  // Reopens with the new text; the parameters are not touched here.
  dataset.open();
}

}  // namespace vexo::retaguarda::listing
