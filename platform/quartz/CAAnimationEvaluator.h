#pragma once
// What a layer animation shows at a moment: the value it gives its key path a number of seconds
// after it was added, with its timing curve, repeats, reversal and fill mode. The renderer uses it
// for presentation values; the model value of the layer never changes.
//
// Values: numbers, or arrays of numbers (a point is [x, y]) interpolated element by element.
#include <optional>

#include "foundation/Value.h"

class CAAnimation;

class CAAnimationEvaluator {
 public:
  // The share (0...1) of one run's change shown at `elapsed`, after timing, repeats and
  // reversal; nullopt when the animation shows nothing then (its time is over and it does not
  // fill forwards).
  static std::optional<double> progress(const CAAnimation& animation, double elapsed);
  // The value at `elapsed`, or null when the animation shows nothing then. `modelValue` stands in
  // for a missing from/to value of a basic animation.
  static Value valueAt(const CAAnimation& animation, double elapsed, const Value& modelValue = nullptr);
  // a + (b - a) * t for numbers and arrays of numbers; b when they cannot be mixed.
  static Value interpolate(const Value& a, const Value& b, double t);
};
