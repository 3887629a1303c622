/*
 * Writes a non-empty command log into the audit log through WriteLog, with true passed on each
 * line.
 */
#include "ilha/printer/command_log.h"

#include "shared/log/audit_log.h"

namespace vexo::ilha {

void CommandLog::dump() const {
  if (lines_.isEmpty()) return;
  WriteLog(QString("ERRO NA IMPRESSAO DE CUPOM FISCAL - %1 Linhas de Log de Erro").arg(lines_.size()), true);
  for (const QString& line : lines_) WriteLog(line, true);
}

}  // namespace vexo::ilha
