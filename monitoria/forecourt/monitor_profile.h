#pragma once
// What the forecourt monitor is to the shared code: its profile, handed
// over at start-up (setCurrentProgram).
#include "shared/program.h"

namespace vexo::monitoria {

const ProgramProfile& program();

}  // namespace vexo::monitoria
