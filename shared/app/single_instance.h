#pragma once
// One copy of each desktop program per user session, or per station for a
// program that says so, in place of the named mutex and the search for the
// running copy's window: a lock file held while the program runs (in the
// user's runtime folder, or in the station's directory that its group
// shares, whoever runs the copy), and a local socket through which a second
// copy of the same user asks the first to come to the front.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

#include "platform/os/station_lock.h"

namespace vexo::app {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Scope { Session, Station };
  // Name is the program's mutex name ("Retaguarda", "Ilha", "Monitoria").
  explicit SingleInstance(const QString& name, Scope scope = Scope::Session, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock; false when another copy holds it, or when the station's
  // lock cannot be taken at all (runningCopy() says why).
  bool acquire();
  // After a refused acquire(): who runs the other copy and where ("maria em
  // posto-1 (processo 4242)"), or why the lock could not be taken; empty
  // when not known.
  const QString& runningCopy() const { return runningCopy_; }
  bool lockUnusable() const { return lockUnusable_; }
  // Asks the running copy to bring its window forward; false when none answered.
  bool askRunningCopyToRaise(int timeoutMs = 1000);

 signals:
  // Another copy asked this one to come to the front.
  void raiseRequested();

 private:
  QString socketName() const;

  QString name_;
  Scope scope_;
  QString runningCopy_;
  bool lockUnusable_ = false;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<os::StationLock> stationLock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace vexo::app
