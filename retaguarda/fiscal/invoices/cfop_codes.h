#pragma once
// The fiscal operation codes a note may take: those that fit the other
// party's state, judged against the informant's state as it is registered
// at that moment (SINTEGRA_INFO).
#include <QString>
#include <optional>

#include "retaguarda/fiscal/invoices/invoice_amounts.h"
#include "shared/db/transaction.h"

namespace vexo::fiscal {

// The informant's state, read now (another station may have registered it
// since the program started); empty when no informant is registered or it
// has no state.
std::optional<QString> informantState(db::Transaction& transaction);

// The statement listing the codes that fit the party's state.
QString cfopListStatement(db::Transaction& transaction, InvoiceDirection direction, const QString& partyState);

}  // namespace vexo::fiscal
