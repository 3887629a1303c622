/*
 * Reads the informant's state from SINTEGRA_INFO on each call and hands it, with the party's
 * trimmed state, to cfopStatement to build the CFOP list.
 */
#include "retaguarda/fiscal/invoices/cfop_codes.h"

namespace vexo::fiscal {

std::optional<QString> informantState(db::Transaction& t) {
  const auto informant = t.selectOne("Select UF from SINTEGRA_INFO");
  // No row, a null UF and a blank UF all give no state.
  if (!informant || (*informant)[0].isNull()) return std::nullopt;
  const QString state = (*informant)[0].toString().trimmed();
  if (state.isEmpty()) return std::nullopt;
  return state;
}

QString cfopListStatement(db::Transaction& t, InvoiceDirection direction, const QString& partyState) {
  std::optional<std::string> own;
  if (const auto state = informantState(t)) own = state->toStdString();
  return QString::fromStdString(cfopStatement(direction, partyState.trimmed().toStdString(), own));
}

}  // namespace vexo::fiscal
