#pragma once
// What the back office is to the shared code: its profile, handed over at
// start-up (setCurrentProgram), and the policy of its settings window.
#include "shared/config/config_values.h"
#include "shared/program.h"

namespace vexo::retaguarda {

const ProgramProfile& program();
const config::SettingsPolicy& settingsPolicy();

}  // namespace vexo::retaguarda
