#pragma once
// A stamped line on the program's console (standard error), for the
// operator: "dd/mm/yyyy hh:mm:ss - " and the line. Safe from any thread.
// Never given a password.
#include <QString>

namespace vexo {

void consoleLog(const QString& line);

}  // namespace vexo
