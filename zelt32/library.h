#pragma once
// C++ side door of the shared library, for tests and tools: the Client that
// the C exports of zelt32.h use, and a way to point them at another server
// (a simulator on an ephemeral port, short limits). Not for the station's
// programs, which keep the settings of Zelt.ini.
#include "zelt32/client.h"

namespace vexo::zelt {

// The client behind the exports; null when the library could not start one.
Client* exportsClient();

// Ends the exports' current connection (joining its thread) and starts a new
// one with these settings. Not to be called while an export runs.
void configureExports(const Settings& settings);

}  // namespace vexo::zelt
