/*
 * Turns a refused single-copy claim into the user's answer, in two cases. When the lock cannot be
 * checked at all, it shows an error box and writes a console line, with no raise request. When
 * another copy runs, it shows an information box naming who runs it when that is known, writes two
 * audit-log lines and asks that copy to come forward.
 */
#include "shared/app/second_copy.h"

#include "shared/log/audit_log.h"
#include "shared/log/console_log.h"
#include "shared/ui/prompt.h"

namespace vexo::app {

QString mutexName(const ProgramProfile& program) { return program.instanceName; }

bool claimSingleCopy(SingleInstance& instance, const ProgramProfile& program) {
  if (instance.acquire()) return true;
  const QString& product = program.productName;
  if (instance.lockUnusable()) {
    const QString text = "Não foi possível verificar se o Aplicativo " + product +
                         " já está sendo executado nesta estação:\n" + instance.runningCopy() +
                         "\n\nVerifique se este usuário pertence ao grupo da estação.";
    // The console copy turns the box's line breaks into spaces, so the message stays on one line.
    consoleLog(QString(text).replace('\n', ' '));
    ui::prompt().message("Atenção!", text, ui::Icon::Error);
    return false;
  }
  QString text = "Quorvel Software\nO Aplicativo " + product + " já está sendo executado.\nVerifique!";
  // runningCopy() is empty when the holder is unknown; then the sentence is left out.
  if (!instance.runningCopy().isEmpty()) text += "\n\nEm execução por " + instance.runningCopy() + ".";
  consoleLog(QString(text).replace('\n', ' '));
  ui::prompt().message("Atenção!", text, ui::Icon::Information);
  WriteLog("Erro :: Tentativa de Abertura de mais de uma Instância \"" + product + "\".", true);
  WriteLog(program.secondCopyLogLine, false);
  instance.askRunningCopyToRaise();
  return false;
}

}  // namespace vexo::app
