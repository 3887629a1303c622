#include "shared/app/guarded_application.h"

#include <QEvent>
#include <QMetaEnum>

#include "shared/log/audit_log.h"
#include "shared/ui/prompt.h"

namespace vexo::app {

namespace {

QString describe(const QObject* receiver, const QEvent* event) {
  QString where = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("?");
  if (receiver && !receiver->objectName().isEmpty()) where += " \"" + receiver->objectName() + "\"";
  if (event) {
    const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    where += ", " + (type ? QString::fromLatin1(type) : QString::number(int(event->type())));
  }
  return where;
}

}  // namespace

QString escapedErrorMessage() {
  return QStringLiteral(
      "Ocorreu um erro inesperado e a operação foi interrompida.\n"
      "As janelas abertas e os dados ainda não salvos foram mantidos.\n"
      "Os detalhes foram registrados no arquivo de log.");
}

void reportEscapedError(const QObject* receiver, const QEvent* event, const std::exception* error) {
  const QString cause = error ? QString::fromUtf8(error->what()) : QStringLiteral("exceção desconhecida");
  WriteErrorLog("Erro não tratado (" + describe(receiver, event) + ")", cause);
  // An error while the box of another is open is logged, not stacked.
  static int showing = 0;
  if (showing > 0) return;
  ++showing;
  ui::prompt().message(QStringLiteral("Atenção :: Erro"), escapedErrorMessage(), ui::Icon::Error);
  --showing;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    reportEscapedError(receiver, event, &error);
  } catch (...) {
    reportEscapedError(receiver, event, nullptr);
  }
  return false;
}

}  // namespace vexo::app
