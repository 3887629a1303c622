#include "ilha/island_profile.h"

namespace vexo::ilha {
namespace {

using config::ConfigValues;
using config::Saver;

// The island has no "Usar ECF", leaves the withdrawal drawer key alone and
// writes the keys of its hidden tabs back between its own.
void saveIsland(Saver& save, const ConfigValues& v, const ConfigValues& was) {
  using K = config::SettingsKey;
  config::saveHidden(save, v, was, {"OS"});
  config::saveKeys(save, v, was,
                   {K::COM, K::TipoECF, K::GavetaInstalada, K::EnableGavetaTest, K::MsgP, K::EnableMsgP, K::DefTNome,
                    K::DefTVal, K::GavetaInterv, K::GavetaVenda});
  config::saveBemafiPort(v);
  config::saveHidden(save, v, was, {"NOTAFISCAL", "ORCAMENTO", "BOLETO", "COTACAO", "MULTILOJA"});
  config::saveDatabase(save, v, was);
  config::saveHidden(save, v, was, {"LOG"});
  config::saveKeys(save, v, was, {K::HelpFilePath});
}

}  // namespace

// The island spells the product without its hyphen in its second-copy texts.
const ProgramProfile& program() {
  static const ProgramProfile profile{
      .title = "Vexo-Posto :: Ilha",
      .instanceName = "Ilha",
      .productName = "VexoPosto",
      .secondCopyLogLine = "Msg  :: O Aplicativo \"VexoPosto\" já está sendo executado.",
      .firstStartupStep = "Carregando Aplicativo...",
      .logStem = "VEXOPostoLog",
      .logEnabled = true,
      .commandName = "Ilha",
      .commandDescription = "O ponto de venda da ilha: vende os abastecimentos e os produtos.",
      .configKeys = ConfigKeySet::Island,
  };
  return profile;
}

const config::SettingsPolicy& settingsPolicy() {
  static const config::SettingsPolicy policy{
      .ecfUseBox = false,
      .withdrawalDrawerInert = true,
      .drawerOptionsFollowClicks = true,
      .leavesWithoutWriting = true,
      .logoAndForecourtTabs = false,
      .keepsHiddenTabKeys = true,
      .shortTaxGrid = true,
      .taxRowsWithWindow = true,
      .helpFileName = "AJUDA VEXOPosto.chm",
      .databaseFilePattern = "*.gdb",
      .save = saveIsland,
  };
  return policy;
}

}  // namespace vexo::ilha
