#pragma once
// One copy of each desktop program per user session, in place of the named
// mutex and the search for the running copy's window: a lock file held while
// the program runs, and a local socket through which a second copy asks the
// first to come to the front.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

namespace vexo::app {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // Name is the program's mutex name ("Retaguarda", "Ilha", "Monitoria").
  explicit SingleInstance(const QString& name, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock; false when another copy holds it.
  bool acquire();
  // Asks the running copy to bring its window forward; false when none answered.
  bool askRunningCopyToRaise(int timeoutMs = 1000);

 signals:
  // Another copy asked this one to come to the front.
  void raiseRequested();

 private:
  QString name_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace vexo::app
