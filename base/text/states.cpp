/*
 * Holds the 27 abbreviations in one function-local static list, built on the first call, and
 * answers membership by exact, case-sensitive comparison against it.
 */
#include "base/text/states.h"

namespace vexo::text {

const QStringList& brazilianStates() {
  static const QStringList states{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                  "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
  return states;
}

bool isBrazilianState(const QString& abbreviation) { return brazilianStates().contains(abbreviation); }

}  // namespace vexo::text
