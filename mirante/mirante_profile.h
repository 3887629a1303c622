#pragma once
// What the web monitor is to the shared code: its profile, handed over at
// start-up (setCurrentProgram).
#include "shared/program.h"

namespace vexo::mirante {

const ProgramProfile& program();

}  // namespace vexo::mirante
