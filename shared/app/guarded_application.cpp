#include "shared/app/guarded_application.h"

#include <QEvent>
#include <QMetaEnum>

#include "shared/log/audit_log.h"
#include "shared/ui/error_message.h"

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

void reportEscapedError(const QObject* receiver, const QEvent* event, const std::exception* error) {
  const std::runtime_error unknown("exceção que não é std::exception");
  const std::exception& cause = error ? *error : unknown;
  const QString what = "Erro não tratado (" + describe(receiver, event) + ")";
  // An error while the box of another is open is logged, not stacked.
  static int showing = 0;
  if (showing > 0) {
    WriteErrorLog(what, ui::errorText(cause).cause);
    return;
  }
  ++showing;
  ui::reportError(what, cause);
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
