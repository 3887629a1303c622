#include "mirante/mirante_profile.h"

namespace vexo::mirante {

// It keeps no audit log and has no splash; its command line is its own
// (mirante_main.cpp). Its database path, when [IBDB] has none, is the
// station's Windows path, and it reads no server name by default.
const ProgramProfile& program() {
  static const ProgramProfile profile{
      .title = "Vexo-Posto :: Mirante",
      .instanceName = "Mirante_A",
      .productName = "Vexo-Posto",
      .secondCopyLogLine = "Msg  :: O Aplicativo Vexo-Posto já está sendo executado.",
      .firstStartupStep = {},
      .logStem = {},
      .logIndent = 0,
      .logEnabled = false,
      .helpKey = "HelpFilePath",
      .helpFileName = "AJUDA VEXOPosto.chm",
      .commandName = "Mirante_A",
      .commandDescription = {},
      .configKeys = ConfigKeySet::Web,
      .promotionWithPhone = false,
      .databaseInProgramDir = {},
      .databaseWindowsPath = "C:\\VexoPosto\\Banco\\VexoPosto.IB",
      .serverNameDefault = {},
  };
  return profile;
}

}  // namespace vexo::mirante
