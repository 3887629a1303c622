#pragma once
// The machine's load average (1, 5 and 15 minutes), which the benchmarks
// print beside their figures: the machine may be shared.
#include <cstdio>
#include <fstream>
#include <string>

namespace vexo::testing {

inline std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  file >> one >> five >> fifteen;
  char text[64];
  std::snprintf(text, sizeof text, "load average %.2f %.2f %.2f", one, five, fifteen);
  return text;
}

}  // namespace vexo::testing
