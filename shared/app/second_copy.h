#pragma once
#include "shared/app/single_instance.h"
#include "shared/program.h"

namespace vexo::app {

// The program's mutex name: "Retaguarda", "Ilha", "Monitoria" and the like.
QString mutexName(const ProgramProfile& program);

// Claims the program's single copy. When another copy runs, says so in a
// box, writes the two audit-log lines, asks that copy to come forward and
// returns false: the caller ends at once.
bool claimSingleCopy(SingleInstance& instance, const ProgramProfile& program);

}  // namespace vexo::app
