#pragma once
// A program of the station run as a process of its own, for tests of how
// it starts and ends: its configuration file names the database in a
// folder of its own (with its Windows directory, "c:\" root and
// single-copy lock), no splash, no screen.
//
//   ProgramRun run(MONITORIA_PROGRAM, *fresh.server());
//   run.environment().insert("VEXO_ZELT_PORT", ...);
//   run.start();
//   EXPECT_TRUE(run.terminate());   // SIGTERM: it ends by itself, exit code 0
//
// A program that says on stderr where it listens is read there:
//
//   run.keepErrorOutput();
//   run.start({"--port", "0"});
//   auto said = run.waitForErrorOutput(QRegularExpression("port (\\d+)"));
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

#include "shared/config/config_file.h"
#include "shared/config/secret.h"
#include "shared/db/connection.h"

namespace vexo::testing {

// Points a program's configuration file at the database.
inline void writeDatabaseSettings(const QString& configFile, const db::ConnectionParams& database) {
  Config config(configFile);
  config.writeString("IBDB", "IbDBPath", database.databasePath);
  config.writeBool("IBDB", "ConexaoRemota", database.remote);
  if (database.remote) config.writeString("IBDB", "IbServerName", database.serverName);
  config.writeString("IBDB", "UserName", database.user);
  // Keyed beside the program's own file, where the program looks for the key.
  config.writeString("IBDB", "Password", config::protectSecret(database.password, configFile.toStdString()));
}

class ProgramRun {
 public:
  ProgramRun(QString executable, const db::ConnectionParams& database) : executable_(std::move(executable)) {
    writeDatabaseSettings(dir_.filePath("VexoPostoConfig.ini"), database);
    QDir(dir_.path()).mkpath("run");
    QFile::setPermissions(dir_.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("VEXO_PROGRAM_DIR", dir_.path());
    env_.insert("VEXO_WINDOWS_DIR", dir_.filePath("windows"));
    env_.insert("VEXO_C_ROOT", dir_.filePath("c"));
    env_.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));  // its own single-copy lock
    env_.insert("QT_QPA_PLATFORM", "offscreen");
  }
  ~ProgramRun() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished();
  }

  QProcessEnvironment& environment() { return env_; }
  // The program's directory: its configuration file and audit log.
  QString folder() const { return dir_.path(); }
  QProcess& process() { return process_; }

  // The desktop programs' "ns": no splash.
  void start(const QStringList& arguments = {"ns"}) {
    process_.setProcessEnvironment(env_);
    process_.setProcessChannelMode(channels_);
    process_.start(executable_, arguments);
    ASSERT_TRUE(process_.waitForStarted()) << executable_.toStdString();
  }

  // Keeps what the program writes to stderr for waitForErrorOutput(),
  // instead of passing it on to the test's own; call before start().
  void keepErrorOutput() { channels_ = QProcess::SeparateChannels; }
  // Waits until the kept stderr holds Pattern; no match when the program
  // ended or the time passed first (what it wrote is then in the failure).
  QRegularExpressionMatch waitForErrorOutput(const QRegularExpression& pattern, int limitMs = 20000) {
    QDeadlineTimer deadline(limitMs);
    for (;;) {
      errors_ += QString::fromUtf8(process_.readAllStandardError());
      QRegularExpressionMatch match = pattern.match(errors_);
      if (match.hasMatch()) return match;
      if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
        ADD_FAILURE() << executable_.toStdString() << " never wrote " << pattern.pattern().toStdString()
                      << "; it wrote:\n"
                      << errors_.toStdString();
        return match;
      }
      process_.waitForReadyRead(int(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 100))));
    }
  }

  // All the kept stderr so far.
  const QString& errorOutput() {
    errors_ += QString::fromUtf8(process_.readAllStandardError());
    return errors_;
  }

  // Sends SIGTERM and waits for the program to end by itself with exit code 0.
  ::testing::AssertionResult terminate(int limitMs = 20000) {
    ::kill(pid_t(process_.processId()), SIGTERM);
    if (!process_.waitForFinished(limitMs)) return ::testing::AssertionFailure() << "still running after SIGTERM";
    if (process_.exitStatus() != QProcess::NormalExit) return ::testing::AssertionFailure() << "killed by the signal";
    if (process_.exitCode() != 0) return ::testing::AssertionFailure() << "exit code " << process_.exitCode();
    return ::testing::AssertionSuccess();
  }

 private:
  QString executable_;
  QTemporaryDir dir_;
  QProcessEnvironment env_;
  QProcess process_;
  QProcess::ProcessChannelMode channels_ = QProcess::ForwardedErrorChannel;
  QString errors_;
};

}  // namespace vexo::testing
