#include "mirante/mirante_profile.h"

namespace vexo::mirante {

// It keeps no audit log and has no splash; its command line is its own
// (mirante_main.cpp). Its database path, when [IBDB] has none, is the
// station's Windows path, and it reads no server name by default.
const ProgramProfile& program() {
  static const ProgramProfile profile{
      .title = "Vexo-Posto :: Mirante",
      .instanceName = "Mirante_A",
      .firstStartupStep = {},
      .commandName = "Mirante_A",
      .configKeys = ConfigKeySet::Web,
      .databaseInProgramDir = {},
      .databaseWindowsPath = "C:\\VexoPosto\\Banco\\VexoPosto.IB",
      .serverNameDefault = {},
  };
  return profile;
}

}  // namespace vexo::mirante
