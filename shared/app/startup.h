#pragma once
// The start-up of the desktop programs: refuse a second copy, show the
// splash, complete the configuration file, connect to the station database
// (warning when no local database server runs), and on failure log it, ask
// whether to check the settings and end. The program gives the steps that
// are its own (its data module, its settings window, its main window).
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/os/command_line.h"
#include "shared/app/single_instance.h"
#include "shared/app/splash.h"
#include "shared/config/config_file.h"
#include "shared/config/connection_params.h"
#include "shared/db/connection.h"
#include "shared/program.h"

namespace vexo::app {

struct StartupSteps {
  // Creates the program's data module.
  std::function<void()> createDataModule;
  // Connects to the database and starts the transaction; throws on failure.
  std::function<void(const db::ConnectionParams&)> connect;
  // Whether the database answers a connection test.
  std::function<bool()> answers;
  // Whether a database server runs on this machine; default probeLocalServer().
  std::function<bool()> localServerRunning;
  // Shows the settings window modally; empty for a program that has none
  // (the question is asked all the same and the program ends).
  std::function<void()> showSettings;
  // Creates the main window (still hidden and disabled).
  std::function<QWidget*()> createMainWindow;
};

// The desktop programs' command line: "ns" alone, which hides the splash.
// It is read before the application object exists, so --help and a refusal
// (status 2, in Portuguese) need no display, and Qt's own options
// (-platform and the like) are refused like any other: the display comes
// from the environment (QT_QPA_PLATFORM, DISPLAY).
os::CommandLineRules commandLineRules(const ProgramProfile& program);
void checkCommandLine(const ProgramProfile& program, int argc, char** argv);

// Whether the database server listens on 127.0.0.1 (port 3050), or on the
// given host and port.
bool probeLocalServer(int port = 3050, int timeoutMs = 500);
bool probeServer(const QString& host, int port, int timeoutMs);
// The host and port of a remote database server named "host" or
// "host/port"; nothing for a port given by its service name.
std::optional<std::pair<QString, int>> serverAddress(const QString& serverName);

class Startup {
 public:
  enum class Outcome { Started, SecondCopy, ConnectionFailed };

  // InstanceName: the single-copy name; empty gives the program's mutex name.
  Startup(const ProgramProfile& program, QStringList arguments, StartupSteps steps, QString instanceName = {});
  ~Startup();

  // Runs every step up to the main window's creation; the splash is gone
  // afterwards. On SecondCopy or ConnectionFailed the program ends.
  Outcome run();

  // The program's single-copy claim, held for the whole run; a second copy
  // brings the main window forward through it.
  SingleInstance& instance() { return instance_; }
  QWidget* mainWindow() const { return mainWindow_; }
  // The splash texts in the order they were shown.
  const QStringList& splashHistory() const { return history_; }
  bool splashShown() const { return splashShown_; }
  int progress() const { return progress_; }

 private:
  enum class Failure { None, NoAnswer, StepFailed };
  void step(const QString& text, int increment = 0);
  Failure connectDatabase();
  Failure attach();
  // Whether a server found away is back and connected (asked while the
  // failure's box is shown).
  bool serverBack();
  bool serverListens();
  void warnWithoutLocalServer();
  // Whether the connection was made after all, while its box was shown.
  bool connectionFailed(Failure failure);
  void bringForward();

  const ProgramProfile& program_;
  QStringList arguments_;
  StartupSteps steps_;
  SingleInstance instance_;
  std::unique_ptr<TSplashFrm> splash_;
  QPointer<QWidget> mainWindow_;
  QStringList history_;
  ConnectionSettings settings_;
  QString failureCause_;     // of a failed connection step, for the log
  bool serverAway_ = false;  // the failure was the server's absence
  bool splashShown_ = false;
  int progress_ = 0;
};

}  // namespace vexo::app
