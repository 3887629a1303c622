/*
 * Picks from the station script the CFOP_CODIGO inserts whose first value is a later code and runs
 * those the database lacks, all in one transaction committed at the end.
 */
#include "db/cfop_codes.h"

#include <QRegularExpression>

#include "db/station_database.h"
#include "shared/db/transaction.h"

namespace vexo::db {

namespace {

const QStringList kLaterCodes{"2102", "2403", "2652"};

}  // namespace

QStringList addLaterCfopCodes(const Attachment& attachment) {
  static const QRegularExpression seeded(R"(INSERT INTO CFOP_CODIGO \([^)]*\) VALUES \((\d+),)");
  QStringList added;
  Transaction transaction(attachment);
  for (const QString& statement : splitScript(stationScript())) {
    const QString code = seeded.match(statement).captured(1);
    // A statement that is no such insert captures an empty code, never in the list.
    if (!kLaterCodes.contains(code)) continue;
    if (!transaction.scalar("select 1 from CFOP_CODIGO where COD_CFOP_CODIGO = :CODE", {{"CODE", code.toInt()}})
             .isNull())
      continue;
    transaction.execute(statement);  // the script's own text, built into the program
    added << code;
  }
  transaction.commit();
  return added;
}

}  // namespace vexo::db
