#pragma once
// Opening help files, documents and programs through the desktop.
#include <QString>

namespace vexo {

// The main window's help command: opens the program's help file, or asks
// the user to locate it and remembers the new place.
void ExecHelpFile();

// Opens a document or starts a program; when it is missing the user may
// locate it. Returns the shell's result, or 2 when nothing was opened, and
// shows the message that a failing result maps to.
int ExecFile(const QString& path);

// The message of a shell result, empty for success and unknown results.
QString shellResultMessage(int result, const QString& path);

}  // namespace vexo
