#include "shared/app/second_copy.h"

#include "shared/log/audit_log.h"
#include "shared/ui/prompt.h"

namespace vexo::app {

QString mutexName(Program program) {
  switch (program) {
    case Program::Retaguarda:
      return "Retaguarda";
    case Program::Ilha:
      return "Ilha";
    case Program::Monitoria:
      return "Monitoria";
    case Program::Mirante:
      return "Mirante_A";
  }
  return {};
}

bool claimSingleCopy(SingleInstance& instance, Program program) {
  if (instance.acquire()) return true;
  // The island spells the product without its hyphen in these texts.
  const bool island = program == Program::Ilha;
  const QString product = island ? "VexoPosto" : "Vexo-Posto";
  ui::prompt().message("Atenção!",
                       "Quorvel Software\nO Aplicativo " + product + " já está sendo executado.\nVerifique!",
                       ui::Icon::Information);
  WriteLog("Erro :: Tentativa de Abertura de mais de uma Instância \"" + product + "\".", true);
  WriteLog(island ? "Msg  :: O Aplicativo \"VexoPosto\" já está sendo executado."
                  : "Msg  :: O Aplicativo Vexo-Posto já está sendo executado.",
           false);
  instance.askRunningCopyToRaise();
  return false;
}

}  // namespace vexo::app
