#pragma once
// The rule that refuses a save over a row another station changed since
// this one read it, told the same way wherever a clerk meets it: the row's
// last-change stamp (ULTATUAL, which every save sets) must still be the one
// read, and the box says who won, what they stored and what is left to do.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "shared/db/value.h"

namespace vexo::data {

// The condition, over a row of a table with ULTATUAL, that its stamp is still
// Read: its parameters STAMP_FROM and STAMP_TO come from bindStampRead.
QString stampAsReadSql();
void bindStampRead(db::Params& params, const db::Value& read);

// The box's text: Subject ("este registro") was stored by another station at
// Stamp (its ULTATUAL; null: no time told), with the lines of Theirs
// ("caption value") as it stored them; what was typed stays, and NextStep
// says what to do with it.
QString changedElsewhereText(const QString& subject, const db::Value& stamp, const QStringList& theirs,
                             const QString& nextStep);

// The message of the errors that carry such a refusal.
inline const char* const kChangedElsewhereMessage =
    "O registro foi alterado por outra estação depois de lido aqui: nada foi gravado.";

}  // namespace vexo::data
