#include "monitoria/forecourt/monitor_profile.h"

namespace vexo::monitoria {

// Its audit log is switched off in this build; its printer's promotional
// message names the maker's phone.
const ProgramProfile& program() {
  static const ProgramProfile profile{
      .title = "Vexo-Posto :: Monitoria",
      .instanceName = "Monitoria",
      .productName = "Vexo-Posto",
      .secondCopyLogLine = "Msg  :: O Aplicativo Vexo-Posto já está sendo executado.",
      .firstStartupStep = "Carregando programa Frente de Loja...",
      .logStem = "VEXOPostoLog",
      .logIndent = 20,
      .logEnabled = false,
      .helpKey = "HelpFilePath",
      .helpFileName = "AJUDA VEXOPosto.chm",
      .commandName = "Monitoria",
      .commandDescription = "O monitor da pista: as bombas, pelo concentrador, e os abastecimentos.",
      .configKeys = ConfigKeySet::Forecourt,
      .promotionWithPhone = true,
      .databaseInProgramDir = "/BancoIB/VexoPosto.IB",
      .databaseWindowsPath = {},
      .serverNameDefault = "Erro Lendo ServerName",
  };
  return profile;
}

}  // namespace vexo::monitoria
