#pragma once
// The audit log: one text file per program and month beside the program,
// its profile's stem + MMYYYY + ".log" ("QuorvelLog" for the back office,
// "VEXOPostoLog" for the island). A profile whose log is off keeps the calls
// but writes nothing.
#include <QString>

#include "shared/program.h"

namespace vexo {

// Appends one line to the running program's audit log: stamped with the date
// and time, or indented as the continuation of the line before. A failure
// shows a box and loses the line; nothing is thrown.
void WriteLog(const QString& msg, bool stamped);

// A failure as the programs log it: a stamped "Erro :: " line and an
// indented "Msg  :: " line.
void WriteErrorLog(const QString& erro, const QString& msg);
// The same with the error's own cause (ui::errorText(error).cause) on a
// third, indented "Causa:: " line, where the message is the program's own.
void WriteErrorLog(const QString& erro, const QString& msg, const QString& cause);

// The log file of the given program for the current month (empty for the
// programs that keep none).
QString auditLogPath(const ProgramProfile& program);

}  // namespace vexo
