#include "shared/app/second_copy.h"

#include "shared/log/audit_log.h"
#include "shared/ui/prompt.h"

namespace vexo::app {

QString mutexName(const ProgramProfile& program) { return program.instanceName; }

bool claimSingleCopy(SingleInstance& instance, const ProgramProfile& program) {
  if (instance.acquire()) return true;
  const QString& product = program.productName;
  ui::prompt().message("Atenção!",
                       "Quorvel Software\nO Aplicativo " + product + " já está sendo executado.\nVerifique!",
                       ui::Icon::Information);
  WriteLog("Erro :: Tentativa de Abertura de mais de uma Instância \"" + product + "\".", true);
  WriteLog(program.secondCopyLogLine, false);
  instance.askRunningCopyToRaise();
  return false;
}

}  // namespace vexo::app
