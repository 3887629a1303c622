#pragma once
// Fixed waits (such as the pauses a printer needs between commands), behind
// an interface so tests run them without sleeping and see how long they were.
#include <chrono>

namespace vexo {

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void sleep(std::chrono::milliseconds duration) = 0;
};

Sleeper& sleeper();
// Installs a sleeper (not owned); nullptr restores the real one.
void setSleeper(Sleeper* sleeper);

inline void sleepFor(std::chrono::milliseconds duration) { sleeper().sleep(duration); }

}  // namespace vexo
