#pragma once
// The Brazilian states, as every state list of the system offers them.
#include <QStringList>

namespace vexo::text {

// The 27 states' abbreviations (the 26 states and the Federal District), in
// the order the lists offer them: alphabetical by the state's name.
const QStringList& brazilianStates();

// One of the 27 abbreviations, in capitals as stored ("sp" and "EX" are not).
bool isBrazilianState(const QString& abbreviation);

}  // namespace vexo::text
