#pragma once
// Ends a desktop program cleanly on SIGTERM and SIGINT (a shutdown, a
// service manager, Ctrl+C in a terminal): the work in progress finishes,
// the event loop returns 0 and the program closes its database as on any
// other end.
//
//   app::Startup startup(...);
//   if (startup.run() != app::Startup::Outcome::Started) return ...;  // connects
//   app::StopSignals stop;             // after connecting: see below
//   int result = application.exec();   // 0 after a signal
//   mainWindow.reset();                // then the data module closes the database
//
// The handler only writes the signal's number to a pipe; the event loop
// reads it and ends every event loop running (QCoreApplication::exit(0)):
// work that is under way when the signal comes (a poll pass, a booking)
// goes on to its end first, an open box or modal window returns as if
// closed (a question gets its No or Cancel), and no window is asked
// whether it may close.
//
// Create it after the first database connection, right before exec(): the
// Firebird client library installs its own handlers on its first
// connection, which shut every connection and leave the program running;
// these replace them (later connections install nothing). One at a time;
// the destructor puts back the handlers it replaced.
#include <QObject>
#include <csignal>
#include <memory>

class QSocketNotifier;

namespace vexo::app {

class StopSignals : public QObject {
  Q_OBJECT
 public:
  explicit StopSignals(QObject* parent = nullptr);
  ~StopSignals() override;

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
