#include "monitoria/forecourt/monitor_profile.h"

namespace vexo::monitoria {

// Its audit log is switched off in this build; its printer's promotional
// message names the maker's phone.
const ProgramProfile& program() {
  static const ProgramProfile profile{
      .title = "Vexo-Posto :: Monitoria",
      .instanceName = "Monitoria",
      .oneCopyPerStation = true,  // the concentrator serves one client
      .logStem = "VEXOPostoLog",
      .logIndent = 20,
      .commandName = "Monitoria",
      .commandDescription = "O monitor da pista: as bombas, pelo concentrador, e os abastecimentos.",
      .configKeys = ConfigKeySet::Forecourt,
      .promotionWithPhone = true,
      .databaseInProgramDir = "/BancoIB/VexoPosto.IB",
  };
  return profile;
}

}  // namespace vexo::monitoria
