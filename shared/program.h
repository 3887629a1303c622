#pragma once
// Which of the station's programs is running. Each program builds its own
// variant of the configuration file, the audit log and the help command;
// they all ask this one place.
#include <QString>

namespace vexo {

enum class Program { Retaguarda, Ilha, Monitoria, Mirante };

void setCurrentProgram(Program program);
Program currentProgram();

// "Vexo-Posto :: Retaguarda" and the like.
QString applicationTitle(Program program);

}  // namespace vexo
