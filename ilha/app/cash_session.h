#pragma once
// The cash session of a point of sale: the last CAIXAOPCL row of the point
// of sale decides, and only STATE 1 is open. No program opens or closes
// sessions; the island only reads them (and its booking adds to the open one).
#include <QString>
#include <optional>

#include "shared/db/transaction.h"

namespace vexo::ilha {

struct CashSession {
  int code = 0;   // CODCAIXAOPCL
  int state = 0;  // STATE; 1 is open
  bool open() const { return state == 1; }
};

// The last session of the point of sale, or none. Throws db::DbError.
std::optional<CashSession> lastCashSession(db::Transaction& transaction, int codPdv);

// The main window's status text: "Caixa Aberto.", "Caixa Fechado." or,
// when the session cannot be read, "Erro ao ler Status do Caixa...".
QString cashStateText(db::Transaction& transaction, int codPdv);

}  // namespace vexo::ilha
