#pragma once
// The kinds of possession of an inventory item (SINTEGRA record 74) and
// what they mean for the possessor's fields, and the warnings about the
// possessor's CNPJ and state registration before an item is saved.
#include <QString>
#include <optional>

namespace vexo::fiscal {

// 1: the informant's goods in its own hands (no possessor: both numbers are
// emptied and locked); 2: the informant's goods held by a company; 3: a
// third party's goods held by the informant.
struct PossessionRule {
  QString cnpjCaption;
  bool possessorEnabled = true;
  bool clearsPossessor = false;
};
PossessionRule possessionRule(std::optional<int> possession);

// The possession as the printout names it ("1 - Próprio"); the bare text
// for a code it does not know.
QString possessionName(const QString& code);

// The "Aviso:" question before saving, or empty when both numbers are
// filled and valid. The CNPJ is checked without ".", "-" and "/", the state
// registration for the chosen state.
QString possessorWarning(const QString& cnpj, const QString& stateRegistration, const QString& state);

}  // namespace vexo::fiscal
