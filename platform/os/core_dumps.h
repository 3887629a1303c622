#pragma once
// A process that holds a secret (the database password) writes no core
// file, which would keep it on disk for anyone who can read the dump, and
// lets no other process of its user read its memory.
namespace vexo::os {

// No core file from now on (a hard limit of 0, and the process marked not
// dumpable). Safe to call more than once.
void disableCoreDumps();

}  // namespace vexo::os
