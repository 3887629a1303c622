#include "shared/app/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace vexo::app {
namespace {

QString runtimeDirectory() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return dir.isEmpty() ? QDir::tempPath() : dir;
}

QString socketName(const QString& name) { return QString("vexoposto-%1-%2").arg(name).arg(::getuid()); }

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
  lock_ = std::make_unique<QLockFile>(runtimeDirectory() + "/" + socketName(name_) + ".lock");
  lock_->setStaleLockTime(0);  // a crashed copy's lock is recognised by its dead process
  if (!lock_->tryLock(0)) {
    lock_.reset();
    return false;
  }
  server_ = std::make_unique<QLocalServer>();
  QLocalServer::removeServer(socketName(name_));  // left over by a copy that crashed
  server_->listen(socketName(name_));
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
  socket.connectToServer(socketName(name_));
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write("raise\n");
  bool sent = socket.waitForBytesWritten(timeoutMs);
  socket.disconnectFromServer();
  return sent;
}

}  // namespace vexo::app
