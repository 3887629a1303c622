#pragma once
// The program that the tests of the shared code run as: it keeps an audit
// log (as the back office does: its lines' continuation indented by 18) and
// writes the back office's keys of the configuration file. Its texts are its
// own, so a test sees which of them come from the profile.
#include "shared/program.h"

namespace vexo::testing {

inline const ProgramProfile& testProgram() {
  static const ProgramProfile profile = [] {
    ProgramProfile p;
    p.title = "Vexo-Posto :: Teste";
    p.instanceName = "Teste";
    p.productName = "Vexo-Teste";
    p.secondCopyLogLine = "Msg  :: O Aplicativo Vexo-Teste já está sendo executado.";
    p.firstStartupStep = "Carregando programa de teste...";
    p.logStem = "TesteLog";
    p.logEnabled = true;
    p.helpKey = "TesteHelpFilePath";
    p.helpFileName = "AJUDA TESTE.chm";
    return p;
  }();
  return profile;
}

}  // namespace vexo::testing
