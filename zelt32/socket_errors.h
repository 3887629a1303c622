#pragma once
// Socket failures reach the callers as the Windows socket error numbers they
// know (10035 for a reply that did not come, 10054 for a reset, 10061 for a
// refused connection ...), never as raw errno values, which could read as
// the results 1 and 2.
namespace vexo::zelt {

constexpr int kWouldBlock = 10035;       // WSAEWOULDBLOCK: no reply in time
constexpr int kTimedOut = 10060;         // WSAETIMEDOUT: connect took too long
constexpr int kAddressUnusable = 10049;  // WSAEADDRNOTAVAIL: no server address

// The Windows socket number of an errno value (10000 + errno when Windows
// has no like number).
int windowsSocketError(int errnoValue);

}  // namespace vexo::zelt
