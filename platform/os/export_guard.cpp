/*
 * Prints an export's failure line to standard error, with or without the answered code.
 */
#include "platform/os/export_guard.h"

#include <cstdio>

namespace vexo::os {

void logExportFailure(const char* name, const char* cause, const int* code) noexcept {
  if (code) std::fprintf(stderr, "%s: falha interna (%s); respondido %d\n", name, cause, *code);
  else std::fprintf(stderr, "%s: falha interna (%s); sem resposta\n", name, cause);
  // Flushed at once, not left buffered.
  std::fflush(stderr);
}

}  // namespace vexo::os
