/*
 * Supplies the back office's program profile and the policy of its settings window, each a
 * function-local static built on the first call, so every call returns the same object. The policy
 * carries saveBackOffice as its save routine, which writes the window's keys in a fixed order: the
 * printer keys, then the Bemafi port, then the database keys, then the help, log and logo keys.
 */
#include "retaguarda/core/back_office_profile.h"

namespace vexo::retaguarda {
namespace {

// Every key of its window, the printer's first.
void saveBackOffice(config::Saver& save, const config::ConfigValues& v, const config::ConfigValues& was) {
  using K = config::SettingsKey;
  config::saveKeys(save, v, was,
                   {K::TipoECF, K::COM, K::EnableMsgP, K::GavetaInstalada, K::EnableGavetaTest, K::GavetaSanRe,
                    K::GavetaInterv, K::GavetaVenda, K::MsgP, K::DefTNome, K::DefTVal, K::UsaECF});
  // Unlike the calls around it, this one takes only the new values: neither the saver nor the
  // loaded values are passed.
  config::saveBemafiPort(v);
  config::saveDatabase(save, v, was);
  config::saveKeys(save, v, was, {K::HelpFilePath, K::EnableLogFile, K::LogoPath});
}

}  // namespace

const ProgramProfile& program() {
  static const ProgramProfile profile{
      .title = "Vexo-Posto :: Retaguarda",
      .instanceName = "Retaguarda",
      .logStem = "QuorvelLog",
      .logEnabled = true,
      .helpKey = "VexoFcHelpFilePath",
      .helpFileName = "AJUDA VEXOFC.chm",
      .commandName = "Retaguarda",
      .commandDescription = "A retaguarda do posto: cadastros, notas fiscais e relatórios.",
  };
  return profile;
}

// The help file name here ("AJUDA.chm") differs from the profile's helpFileName ("AJUDA
// VEXOFC.chm").
const config::SettingsPolicy& settingsPolicy() {
  static const config::SettingsPolicy policy{
      .ecfUseBox = true,
      .withdrawalDrawerInert = false,
      .drawerOptionsFollowClicks = false,
      .leavesWithoutWriting = false,
      .logoAndForecourtTabs = true,
      .keepsHiddenTabKeys = false,
      .shortTaxGrid = false,
      .taxRowsWithWindow = false,
      .helpFileName = "AJUDA.chm",
      .databaseFilePattern = "*.ib",
      .save = saveBackOffice,
  };
  return policy;
}

}  // namespace vexo::retaguarda
