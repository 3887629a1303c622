#pragma once
// A modem at the far end of a pseudo-terminal: it records each command the
// dialer sends (up to its carriage return) and answers with its echo and a
// result code ("OK" unless told otherwise; none when told an empty one).
#include <atomic>
#include <mutex>
#include <thread>

#include <QString>
#include <QStringList>

#include "fiscom32/tests/pty.h"

namespace vexo::retaguarda::testing {

class PtyModem {
 public:
  explicit PtyModem(QString answer = "OK") : answer_(std::move(answer)) {
    thread_ = std::thread([this] { run(); });
  }
  ~PtyModem() {
    stop_ = true;
    thread_.join();
  }
  std::string path() const { return pty_.path(); }
  QStringList commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
  }

 private:
  void run() {
    std::string heard;
    while (!stop_) {
      heard += pty_.receive(1, std::chrono::milliseconds(20));
      for (auto cut = heard.find('\r'); cut != std::string::npos; cut = heard.find('\r')) {
        const QString command = QString::fromStdString(heard.substr(0, cut));
        heard.erase(0, cut + 1);
        {
          std::lock_guard lock(mutex_);
          commands_ << command;
        }
        if (!answer_.isEmpty()) pty_.send(command.toStdString() + "\r\r\n" + answer_.toStdString() + "\r\n");
      }
    }
  }

  fiscom::testing::Pty pty_;
  QString answer_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  QStringList commands_;
  std::thread thread_;
};

}  // namespace vexo::retaguarda::testing
