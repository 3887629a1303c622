#include "shared/app/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

#include "platform/os/paths.h"

namespace vexo::app {
namespace {

// The user's runtime folder; without one, a folder of the user's own home,
// never a shared one such as /tmp, where another user could take the
// lock's name first and keep the program from starting.
QString runtimeDirectory() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!dir.isEmpty()) return dir;
  const QString own = QDir::homePath() + "/.cache/vexoposto";
  QDir().mkpath(own);
  QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return own;
}

std::filesystem::path stationDirectory() { return os::programDirectory(); }

}  // namespace

SingleInstance::SingleInstance(const QString& name, Scope scope, QObject* parent)
    : QObject(parent), name_(name), scope_(scope) {}

SingleInstance::~SingleInstance() = default;

// One socket per user (and per station, for a station's copy).
QString SingleInstance::socketName() const {
  QString socket = QString("vexoposto-%1-%2").arg(name_).arg(::getuid());
  if (scope_ == Scope::Station)
    socket += "-" + QString::number(qHash(QString::fromStdString(stationDirectory().string())), 16);
  return socket;
}

bool SingleInstance::acquire() {
  runningCopy_.clear();
  lockUnusable_ = false;
  if (scope_ == Scope::Station) {
    std::string holder;
    try {
      stationLock_ = os::StationLock::take(stationDirectory() / (name_.toStdString() + ".lock"),
                                           os::StationLock::thisProcess(), &holder, {0660, os::stationGroup()});
    } catch (const os::StationLockError& error) {
      runningCopy_ = QString::fromStdString(error.what());
      lockUnusable_ = true;
      return false;
    }
    if (!stationLock_) {
      runningCopy_ = QString::fromStdString(holder);
      return false;
    }
  } else {
    lock_ = std::make_unique<QLockFile>(runtimeDirectory() + "/" + socketName() + ".lock");
    lock_->setStaleLockTime(0);  // a crashed copy's lock is recognised by its dead process
    if (!lock_->tryLock(0)) {
      lock_.reset();
      return false;
    }
  }
  server_ = std::make_unique<QLocalServer>();
  QLocalServer::removeServer(socketName());  // left over by a copy that crashed
  server_->listen(socketName());
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (peer->readAll().startsWith("raise")) emit raiseRequested();
        peer->disconnectFromServer();
      });
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    }
  });
  return true;
}

bool SingleInstance::askRunningCopyToRaise(int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(socketName());
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write("raise\n");
  bool sent = socket.waitForBytesWritten(timeoutMs);
  socket.disconnectFromServer();
  return sent;
}

}  // namespace vexo::app
