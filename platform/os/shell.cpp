/*
 * Opens a file or URL by spawning an opener program, VEXO_SHELL_OPEN or else xdg-open looked up on
 * PATH. It waits for the opener to finish and turns its exit status into the shell result codes.
 */
#include "platform/os/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace vexo::os {
namespace {

int runOpener(const std::string& target) {
  const char* custom = std::getenv("VEXO_SHELL_OPEN");
  std::string opener = custom && *custom ? custom : "xdg-open";
  char* argv[] = {opener.data(), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ) != 0) return kShellNoAssociation;
  int status = 0;
  // Retries when a signal interrupts the wait.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kShellNoAssociation;
  }
  // A death by signal counts as no association.
  if (!WIFEXITED(status)) return kShellNoAssociation;
  switch (WEXITSTATUS(status)) {
    case 0:
      return kShellOpened;
    // xdg-open exits with 2 when a file it was given does not exist.
    case 2:
      return kShellFileNotFound;
    default:
      return kShellNoAssociation;  // xdg-open: no tool or the action failed
  }
}

}  // namespace

int shellOpenFile(const std::string& path) {
  std::error_code ec;
  // An empty path, a missing file or a failed existence check returns not found without running
  // the opener.
  if (path.empty() || !std::filesystem::exists(path, ec)) return kShellFileNotFound;
  return runOpener(path);
}

// A URL gets no existence check, only a check that it is not empty.
int shellOpenUrl(const std::string& url) { return url.empty() ? kShellFileNotFound : runOpener(url); }

}  // namespace vexo::os
