/*
 * Sets the core-file limit to zero and marks the process not dumpable.
 */
#include "platform/os/core_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace vexo::os {

void disableCoreDumps() {
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace vexo::os
