#pragma once
// Serial port names as the programs give them. "COMn" (n from 1, any case)
// is the device that [Portas] COMn of Fiscom32.ini in the Windows directory
// names, by default /dev/ttyS<n-1>; a name beginning with "/" is a device
// path used as it stands (a USB adapter, a pseudo-terminal in tests).
// Anything else names no device: an empty path.
#include <string>

namespace vexo::fiscom {

std::string serialDevice(const std::string& portName);

}  // namespace vexo::fiscom
