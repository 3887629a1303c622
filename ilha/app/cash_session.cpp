/*
 * Gives the main window's cash state text from the point of sale's last session; a read error is
 * logged and returns the error text instead of throwing.
 */
#include "ilha/app/cash_session.h"

#include <exception>

#include "shared/log/audit_log.h"
#include "shared/ui/error_message.h"

namespace vexo::ilha {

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
