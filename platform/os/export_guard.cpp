#include "platform/os/export_guard.h"

#include <cstdio>

namespace vexo::os {

void logExportFailure(const char* name, const char* cause, int code) noexcept {
  std::fprintf(stderr, "%s: falha interna (%s); respondido %d\n", name, cause, code);
  std::fflush(stderr);
}

}  // namespace vexo::os
