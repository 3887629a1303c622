#include "shared/data/changed_elsewhere.h"

#include "base/text/format.h"

namespace vexo::data {

// Read to the millisecond (the server may keep a tenth of one more): the
// stored stamp lies within the millisecond read. A row never stamped
// compares as the first day of 1900.
QString stampAsReadSql() {
  return "COALESCE(ULTATUAL, TIMESTAMP '1900-01-01 00:00') >= :STAMP_FROM AND "
         "COALESCE(ULTATUAL, TIMESTAMP '1900-01-01 00:00') < :STAMP_TO";
}

void bindStampRead(db::Params& params, const db::Value& read) {
  const QDateTime from = read.isNull() ? QDateTime(QDate(1900, 1, 1), QTime(0, 0)) : read.toDateTime();
  params.set("STAMP_FROM", from);
  params.set("STAMP_TO", from.addMSecs(1));
}

QString changedElsewhereText(const QString& subject, const db::Value& stamp, const QStringList& theirs,
                             const QString& nextStep) {
  const QString when =
      stamp.isNull() ? QString() : " em " + text::formatDateTime(stamp.toDateTime(), u"dd/mm/yyyy hh:nn");
  QStringList lines{
      "Outra estação gravou " + subject + when + ", depois da leitura feita aqui: a alteração não foi gravada.", "",
      "Valores gravados pela outra estação:"};
  for (const QString& line : theirs) lines << "   " + line;
  if (theirs.isEmpty()) lines << "   (nenhum campo visível mudou)";
  lines << ""
        << "Os valores digitados aqui continuam na tela e não foram gravados. " + nextStep;
  return lines.join('\n');
}

}  // namespace vexo::data
