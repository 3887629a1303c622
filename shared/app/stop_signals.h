#pragma once
// Ends a desktop program cleanly on SIGTERM and SIGINT (a shutdown, a
// service manager, Ctrl+C in a terminal): the work in progress finishes,
// the event loop returns 0 and the program closes its database as on any
// other end.
//
//   QApplication application(argc, argv);
//   app::StopSignals stop;             // before the start-up
//   ... app::Startup(...).run() ...    // connects to the database
//   int result = stop.exec();          // instead of application.exec(); 0 after a signal
//   mainWindow.reset();                // then the data module closes the database
//
// The handler only writes the signal's number to a pipe; the event loop
// reads it and ends every event loop running (QCoreApplication::exit(0)):
// work that is under way when the signal comes (a poll pass, a booking)
// goes on to its end first, an open box or modal window returns as if
// closed (a question gets its No or Cancel), and no window is asked
// whether it may close. A signal during the start-up ends the program at
// exec(), before its event loop runs.
//
// The Firebird client library installs handlers of its own on its first
// connection, which shut every connection and leave the program running.
// While a StopSignals lives they hand the signal on without shutting
// anything, and exec() takes the signals back from them (later connections
// install nothing). One at a time; the destructor puts back the handlers
// it found.
#include <QObject>
#include <signal.h>
#include <memory>

class QSocketNotifier;

namespace vexo::app {

class StopSignals : public QObject {
  Q_OBJECT
 public:
  explicit StopSignals(QObject* parent = nullptr);
  ~StopSignals() override;

  // Takes the signals (again, from the database client library) and runs
  // the application's event loop; 0 at once when a signal came already.
  int exec();

  // The signal that ended the program; 0 while none came.
  int received() const { return received_; }

 signals:
  // Just before the event loops are told to end.
  void stopping(int signal);

 private:
  void readPipe();

  int pipe_[2] = {-1, -1};
  struct sigaction previousTerm_ {};
  struct sigaction previousInt_ {};
  std::unique_ptr<QSocketNotifier> notifier_;
  int received_ = 0;
};

}  // namespace vexo::app
