#pragma once
// The amounts the monitor's windows send the concentrator, in its units.
#include <optional>

#include "base/text/decimal.h"

namespace vexo::monitoria {

// A value at `decimals` places as a whole number of those units, rounded
// half away from zero. A value too large for the library's integers becomes
// the largest one, which the library refuses as out of range.
int concentratorUnits(const Decimal& value, int decimals);

}  // namespace vexo::monitoria
