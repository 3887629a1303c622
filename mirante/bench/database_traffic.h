#pragma once
// What the database costs the benchmark beyond its own processor time: the
// packets this process sends to the Firebird server (one per round trip:
// the client library sends a request whole and waits for its answer) and
// the server's own processor time. Linux only; 0 where not to be had.
#include <cstdint>

namespace vexo::bench {

// Data packets sent so far on this process's open connections to the
// server's port.
std::uint64_t packetsToDatabase(int serverPort = 3050);

// Processor time (user and system) of the local Firebird server processes
// so far, in milliseconds. The server may serve others too.
double databaseServerMs();

}  // namespace vexo::bench
