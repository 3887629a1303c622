/*
 * Splits isql-style scripts into statements and runs them, and builds a new station database.
 * splitScript cuts the text at the current terminator, passing over what skipSqlQuoted skips,
 * honouring SET TERM and dropping isql-only settings; runScript executes the pieces in one
 * transaction, ending and restarting it after each COMMIT, ROLLBACK or schema change.
 * createStationDatabase runs every built-in script as one, then the later indexes.
 */
#include "db/station_database.h"

#include <QRegularExpression>

#include "db/island_reservations.h"
#include "db/sintegra_indexes.h"
#include "db/summaries.h"
#include "shared/db/error.h"
#include "shared/db/sql_parameters.h"
#include "shared/db/transaction.h"

namespace vexo::db {

namespace {

// isql settings with no meaning to the server.
bool isIsqlSetting(const QString& statement) {
  static const QRegularExpression setting(
      QStringLiteral(R"(^SET\s+(SQL\s+DIALECT|NAMES|AUTODDL|TERM|ECHO|LIST|STATS|PLAN|HEADING|BAIL)\b)"),
      QRegularExpression::CaseInsensitiveOption);
  return setting.match(statement).hasMatch();
}

bool isKeyword(const QString& statement, const char* word) {
  // Matches the word alone or followed by a space, so COMMIT WORK counts but COMMITTED does not.
  return statement.compare(QLatin1String(word), Qt::CaseInsensitive) == 0 ||
         statement.startsWith(QLatin1String(word) + u' ', Qt::CaseInsensitive);
}

bool changesSchema(const QString& statement) {
  static const QRegularExpression ddl(QStringLiteral(R"(^(CREATE|ALTER|DROP|RECREATE|DECLARE|GRANT|REVOKE|COMMENT)\b)"),
                                      QRegularExpression::CaseInsensitiveOption);
  return ddl.match(statement).hasMatch();
}

QString withoutLeadingComments(QString statement) {
  for (;;) {
    statement = statement.trimmed();
    // skipSqlQuoted gives back the position it starts from when nothing is skipped; only a span
    // that opens with a comment marker is cut, so leading quoted text stays.
    qsizetype skipped = statement.isEmpty() ? 0 : skipSqlQuoted(statement, 0);
    if (skipped == 0 || !(statement.startsWith(u"/*") || statement.startsWith(u"--"))) return statement;
    statement = statement.mid(skipped);
  }
}

}  // namespace

extern const char* const kStationScript;  // generated from db/station.sql

const QString& stationScript() {
  static const QString script = QString::fromUtf8(kStationScript);
  return script;
}

std::vector<QString> splitScript(const QString& script) {
  static const QRegularExpression setTerm(QStringLiteral(R"(^SET\s+TERM\s+(\S+)\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
  std::vector<QString> statements;
  QString terminator = QStringLiteral(";");
  qsizetype start = 0, i = 0;
  while (i < script.size()) {
    // Quoted text and comments are passed over whole, so a terminator inside them does not split.
    qsizetype skipped = skipSqlQuoted(script, i);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    if (!script.mid(i).startsWith(terminator)) {
      ++i;
      continue;
    }
    // Leading comments are stripped before the SET TERM test so a comment above it does not hide
    // the command.
    QString statement = withoutLeadingComments(script.mid(start, i - start));
    i += terminator.size();
    start = i;
    // SET TERM changes the terminator from here on and is itself not sent: e.g. SET TERM ^ ;
    // switches to ^, and a later SET TERM ; ^ ends at ^ and switches back.
    if (auto m = setTerm.match(statement); m.hasMatch()) {
      terminator = m.captured(1);
      continue;
    }
    if (!statement.isEmpty() && !isIsqlSetting(statement)) statements.push_back(statement);
  }
  // Text after the last terminator still counts as a statement, so a script need not end with one.
  QString rest = withoutLeadingComments(script.mid(start));
  if (!rest.isEmpty()) statements.push_back(rest);
  return statements;
}

void runScript(const Attachment& attachment, const QString& script, const ScriptProgress& progress) {
  std::vector<QString> statements = splitScript(script);
  Transaction transaction(attachment);
  int done = 0;
  for (const QString& statement : statements) {
    try {
      if (isKeyword(statement, "COMMIT")) {
        transaction.commit();
        transaction.start();
      } else if (isKeyword(statement, "ROLLBACK")) {
        transaction.rollback();
        transaction.start();
      } else {
        transaction.executeDdl(statement);
        if (changesSchema(statement)) {
          transaction.commit();
          transaction.start();
        }
      }
    } catch (const DbError& e) {
      // The rethrown error names the statement's number, counted from 1, and its first 200
      // characters, and keeps the engine's codes.
      throw DbError(
          QStringLiteral("o comando %1 do script falhou: %2\n%3").arg(done + 1).arg(e.message(), statement.left(200)),
          e.sqlCode(), e.codes(), e.sqlState());
    }
    if (progress) progress(++done, int(statements.size()));
  }
  // Commits whatever followed the last COMMIT or schema change.
  transaction.commit();
}

void createStationDatabase(const ConnectionParams& params, const CreateOptions& options,
                           const ScriptProgress& progress) {
  Attachment attachment = Attachment::create(params, options);
  try {
    runScript(attachment,
              stationScript() + u'\n' + summariesScript() + u'\n' + islandReservationsScript() + u'\n' +
                  islandCouponsScript() + u'\n' + islandPrintersScript() + u'\n' + noteUnitsScript(),
              progress);
    addLaterIndexes(attachment);
  } catch (const DbError&) {
    // On failure the new file is dropped, then the first error rethrown.
    try {
      attachment.dropDatabase();
    } catch (const DbError&) {
      // Keep the first error; the half-made file stays for inspection.
    }
    throw;
  }
  attachment.close();
}

extern const char* const kNoteUnitsScript;  // generated from db/note_units.sql

const QString& noteUnitsScript() {
  static const QString script = QString::fromUtf8(kNoteUnitsScript);
  return script;
}

bool hasTable(const Attachment& attachment, const QString& table) {
  Transaction t(attachment);
  const bool found =
      t.scalar("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :T", {{"T", table}}).toInt() == 1;
  t.commit();
  return found;
}

bool addNoteUnits(const Attachment& attachment) {
  // PEDIDOS_NSERIE stands for the whole note-units script; its absence runs it all.
  const bool there = hasTable(attachment, "PEDIDOS_NSERIE");
  if (!there) runScript(attachment, noteUnitsScript());
  return !there;
}

}  // namespace vexo::db
