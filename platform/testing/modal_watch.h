#pragma once
// For tests that open a modal window and wait in its loop: a callback runs
// every 10 ms while a modal window is up, and a modal window still open
// after 20 s is closed and fails the test, which ends instead of hanging.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vexo::testing {

class ModalWatch {
 public:
  explicit ModalWatch(std::function<void(QWidget* modal)> onTick) {
    QObject::connect(&tick_, &QTimer::timeout, [onTick = std::move(onTick)] {
      if (QWidget* modal = QApplication::activeModalWidget()) onTick(modal);
    });
    tick_.start(10);
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, [] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      ADD_FAILURE() << "a modal window (" << modal->metaObject()->className() << ") was left open for 20 s";
      modal->close();
    });
    deadline_.start(20000);
  }
  void stop() {
    tick_.stop();
    deadline_.stop();
  }

 private:
  QTimer tick_;
  QTimer deadline_;
};

}  // namespace vexo::testing
