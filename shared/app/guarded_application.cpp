#include "shared/app/guarded_application.h"

#include <QEvent>
#include <QMetaEnum>

#include "shared/app/guard.h"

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
  // Every handler that can fail has its own guard: what reaches this one is
  // a fault of the program, marked as such for whoever reads the log.
  reportHandlerError("Falha de programação: erro que nenhum tratador deteve (" + describe(receiver, event) + ")",
                     error);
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
