#pragma once
// The size of a listing's result panel under its four sizing buttons: shrink
// one step, shrink fully, grow one step, grow fully. A step is a tenth of the
// largest size; a step that would pass a limit goes to the limit.
namespace vexo::retaguarda::listing {

enum class Resize { ShrinkStep, ShrinkFully, GrowStep, GrowFully };

struct SizeLimits {
  int max = 433;
  int min = 217;
  int step() const { return max / 10; }
  // The size after a sizing button.
  int resized(int size, Resize how) const;
  // Growing is offered only below the largest size, shrinking only above the smallest.
  bool canGrow(int size) const { return size < max; }
  bool canShrink(int size) const { return size > min; }
};

}  // namespace vexo::retaguarda::listing
