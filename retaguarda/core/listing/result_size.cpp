/*
 * Gives the panel size after a sizing button, holding each step inside min and max.
 */
#include "retaguarda/core/listing/result_size.h"

namespace vexo::retaguarda::listing {

int SizeLimits::resized(int size, Resize how) const {
  switch (how) {
    case Resize::ShrinkStep:
      // With limits 433 and 217 the step is 43, so 261 shrinks to 218 and 259 to 217.
      return size - step() < min ? min : size - step();
    case Resize::GrowStep:
      return size + step() > max ? max : size + step();
    case Resize::ShrinkFully:
      return min;
    case Resize::GrowFully:
      return max;
  }
  return size;
}

}  // namespace vexo::retaguarda::listing
