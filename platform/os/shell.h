#pragma once
// Opening a document, address or program through the desktop, in place of
// ShellExecute. Results keep the codes callers know from it: 2 when the file
// does not exist, 31 when nothing on this machine opens it, 33 (any value
// above 32) when it was handed over.
#include <string>

namespace vexo::os {

constexpr int kShellFileNotFound = 2;
constexpr int kShellNoAssociation = 31;
constexpr int kShellOpened = 33;

// Opens a local file (which must exist) with the desktop's opener,
// xdg-open by default (VEXO_SHELL_OPEN names another program). The path is
// passed as one argument, never through a shell.
int shellOpenFile(const std::string& path);

// Opens an address ("mailto:...", "http://...") the same way.
int shellOpenUrl(const std::string& url);

}  // namespace vexo::os
