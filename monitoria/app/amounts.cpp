/*
 * Converts a decimal to whole concentrator units, kept inside the int range.
 */
#include "monitoria/app/amounts.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vexo::monitoria {

int concentratorUnits(const Decimal& value, int decimals) {
  constexpr std::int64_t top = std::numeric_limits<int>::max();
  std::int64_t units = top;
  // An overflowing rescale leaves units at the int maximum, and results are clamped to
  // ±2147483647, so INT_MIN never comes out.
  try {
    units = value.rescaled(decimals).units();
  } catch (const std::overflow_error&) {
  }
  return int(std::clamp<std::int64_t>(units, -top, top));
}

}  // namespace vexo::monitoria
