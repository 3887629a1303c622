#include "shared/app/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <stdexcept>

#include "shared/db/connection.h"

namespace vexo::app {
namespace {

volatile sig_atomic_t writeEnd = -1;

void onSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (writeEnd >= 0) {
    const ssize_t written = ::write(writeEnd, &number, 1);  // a full pipe has a stop waiting already
    (void)written;
  }
  errno = saved;
}

void take(int signal, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // calls under way (a concentrator reply) go on
  sigaction(signal, &action, previous);
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
  if (writeEnd >= 0) throw std::logic_error("StopSignals: one at a time");
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("StopSignals: no pipe");
  writeEnd = pipe_[1];
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &StopSignals::readPipe);
  take(SIGTERM, &previousTerm_);
  take(SIGINT, &previousInt_);
  // The database client library's handlers, once they come in front of
  // these, still hand the signal on to them: they must not shut the
  // connections first.
  db::keepConnectionsOnSignals(true);
}

int StopSignals::exec() {
  take(SIGTERM, nullptr);
  take(SIGINT, nullptr);
  readPipe();
  return received_ ? 0 : QCoreApplication::exec();
}

StopSignals::~StopSignals() {
  db::keepConnectionsOnSignals(false);
  sigaction(SIGTERM, &previousTerm_, nullptr);
  sigaction(SIGINT, &previousInt_, nullptr);
  writeEnd = -1;
  notifier_.reset();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void StopSignals::readPipe() {
  unsigned char number = 0;
  while (::read(pipe_[0], &number, 1) == 1)
    if (!received_) received_ = number;
  if (!received_) return;
  emit stopping(received_);
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

}  // namespace vexo::app
