/*
 * Holds the process-wide Sleeper. sleeper() returns the installed one or, with none installed, one
 * that blocks the calling thread for the whole duration.
 */
#include "shared/util/sleeper.h"

#include <thread>

namespace vexo {
namespace {

struct ThreadSleeper final : Sleeper {
  void sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

ThreadSleeper threadSleeper;
Sleeper* installed = nullptr;

}  // namespace

Sleeper& sleeper() { return installed ? *installed : threadSleeper; }
void setSleeper(Sleeper* s) { installed = s; }

}  // namespace vexo
