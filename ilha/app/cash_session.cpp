#include "ilha/app/cash_session.h"

#include <exception>

#include "shared/db/statement.h"
#include "shared/log/audit_log.h"
#include "shared/ui/error_message.h"

namespace vexo::ilha {

std::optional<CashSession> lastCashSession(db::Transaction& transaction, int codPdv) {
  db::Statement query(transaction,
                      "Select * from CAIXAOPCL where "
                      "codcaixaopcl  in (Select max(codcaixaopcl) from CAIXAOPCL where (CODPDV = :CodPDV))");
  auto rows = query.fetchAll({{"CodPDV", codPdv}});
  if (rows.empty()) return std::nullopt;
  return CashSession{rows.front()["CODCAIXAOPCL"].toInt(), rows.front()["STATE"].toInt()};
}

QString cashStateText(db::Transaction& transaction, int codPdv) {
  try {
    auto session = lastCashSession(transaction, codPdv);
    return session && session->open() ? QStringLiteral("Caixa Aberto.") : QStringLiteral("Caixa Fechado.");
  } catch (const std::exception& error) {
    WriteErrorLog("Falha ao ler o Status do Caixa", ui::errorText(error).cause);
    return QStringLiteral("Erro ao ler Status do Caixa...");
  }
}

}  // namespace vexo::ilha
