#pragma once
// What the island is to the shared code: its profile, handed over at
// start-up (setCurrentProgram), and the policy of its settings window.
#include "shared/config/config_values.h"
#include "shared/program.h"

namespace vexo::ilha {

const ProgramProfile& program();
const config::SettingsPolicy& settingsPolicy();

}  // namespace vexo::ilha
