#pragma once
// The application object of the desktop programs. Qt's event loop cannot
// pass an exception on: one that a handler let through would end the
// program in std::terminate, and every open window's edits with it. Each
// handler that can fail stops its own errors (shared/app/guard.h); this is
// the last resort behind them: an error that still reaches the event's
// delivery is a fault of the program, and is logged as one ("Falha de
// programação"), the operator sees a box in Portuguese, and the program goes
// on with its windows as they were.
#include <QApplication>
#include <exception>

namespace vexo::app {

class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// What the guard does with an error that escaped a handler: the audit log
// gets it as a programming fault with the receiver's class and the event's
// type, the box the Portuguese sentence of the error-to-message helper. Null for an exception
// that is no std::exception.
void reportEscapedError(const QObject* receiver, const QEvent* event, const std::exception* error);

}  // namespace vexo::app
