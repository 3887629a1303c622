#include "shared/program.h"

#include <atomic>

namespace vexo {
namespace {
std::atomic<Program> current{Program::Retaguarda};
}

void setCurrentProgram(Program program) { current = program; }
Program currentProgram() { return current; }

QString applicationTitle(Program program) {
  switch (program) {
    case Program::Retaguarda:
      return QStringLiteral("Vexo-Posto :: Retaguarda");
    case Program::Ilha:
      return QStringLiteral("Vexo-Posto :: Ilha");
    case Program::Monitoria:
      return QStringLiteral("Vexo-Posto :: Monitoria");
    case Program::Mirante:
      return QStringLiteral("Vexo-Posto :: Mirante");
  }
  return {};
}

}  // namespace vexo
