/*
 * Turns an animation and its elapsed time into the value it shows. progress() maps elapsed seconds
 * to an eased fraction from 0 to 1, or to nothing once the animation no longer applies. valueAt()
 * applies that fraction to a basic animation's from, to and by values, or to a keyframe
 * animation's path or values. Numbers and equal-length arrays of them blend element by element;
 * any other values switch from start to end.
 */
#include "quartz/CAAnimationEvaluator.h"

#include <algorithm>
#include <cmath>

#include "quartz/CABasicAnimation.h"
#include "quartz/CAKeyframeAnimation.h"
#include "quartz/CAMediaTimingFunction.h"

namespace {

bool isNumeric(const Value& v) { return v.is_number() || v.is_boolean(); }

Value add(const Value& a, const Value& b, double sign) {
  // Numbers add with sign (-1 subtracts). Equal-length arrays add element by element. Anything
  // else returns a unchanged.
  if (isNumeric(a) && isNumeric(b)) return floatValue(a) + sign * floatValue(b);
  if (a.is_array() && b.is_array() && a.size() == b.size()) {
    Value out = Value::array();
    for (std::size_t i = 0; i < a.size(); ++i) out.push_back(add(a[i], b[i], sign));
    return out;
  }
  return a;
}

Value pointValue(CGPoint p) { return Value::array({p.x, p.y}); }

}  // namespace

std::optional<double> CAAnimationEvaluator::progress(const CAAnimation& a, double elapsed) {
  if (elapsed < 0) return std::nullopt;
  // A duration of zero or less counts as 0.25 seconds.
  double d = a.duration > 0 ? a.duration : 0.25;
  double once = d * (a.autoreverses ? 2 : 1);
  double runs = a.repeatsForever() ? INFINITY : std::max(1.0, a.repeatCount);
  double total = once * runs;
  double local;
  if (elapsed >= total) {
    bool fills = a.fillMode == kCAFillModeForwards || a.fillMode == kCAFillModeBoth;
    // Past the end, a value remains only when the animation is kept and fills forwards. It is held
    // where the last run stopped: a fractional repeatCount 2.5 with once 1 gives local 0.5.
    if (a.removedOnCompletion || !fills) return std::nullopt;
    double partial = runs - std::floor(runs);
    local = partial > 0 ? partial * once : once;
  } else {
    local = std::fmod(elapsed, once);
  }
  // The back half of an autoreversing run counts down. With d 1, local 1.5 gives t 0.5.
  double t = local <= d ? local / d : (once - local) / d;
  auto timing = CAMediaTimingFunction::functionWithName(a.timingFunction);
  return timing->evaluate(std::clamp(t, 0.0, 1.0));
}

Value CAAnimationEvaluator::interpolate(const Value& a, const Value& b, double t) {
  if (isNumeric(a) && isNumeric(b)) return floatValue(a) + (floatValue(b) - floatValue(a)) * t;
  if (a.is_array() && b.is_array() && a.size() == b.size()) {
    Value out = Value::array();
    for (std::size_t i = 0; i < a.size(); ++i) out.push_back(interpolate(a[i], b[i], t));
    return out;
  }
  // Values that cannot blend switch from a to b only at t 1; a null a gives b at once.
  return t < 1 && !a.is_null() ? a : b;
}

Value CAAnimationEvaluator::valueAt(const CAAnimation& animation, double elapsed, const Value& model) {
  auto p = progress(animation, elapsed);
  if (!p) return nullptr;
  double t = *p;

  if (auto basic = dynamic_cast<const CABasicAnimation*>(&animation)) {
    const Value &from = basic->fromValue, &to = basic->toValue, &by = basic->byValue;
    Value start, end;
    // From, to and by are used in pairs first. A lone value is paired with the model value.
    if (!from.is_null() && !to.is_null()) start = from, end = to;
    else if (!from.is_null() && !by.is_null()) start = from, end = add(from, by, 1);
    else if (!by.is_null() && !to.is_null()) start = add(to, by, -1), end = to;
    else if (!from.is_null()) start = from, end = model;
    else if (!to.is_null()) start = model, end = to;
    else if (!by.is_null()) start = model, end = add(model, by, 1);
    else return model;
    return interpolate(start, end, t);
  }

  if (auto key = dynamic_cast<const CAKeyframeAnimation*>(&animation)) {
    if (key->path && !key->path->isEmpty()) {
      const CGPath& path = *key->path;
      std::size_t n = path.segmentCount();
      if (n == 0) return pointValue(path.currentPoint());
      if (key->calculationMode == kCAAnimationPaced) return pointValue(path.pointAtFraction(t));
      // t x n picks the segment, capped at the last one, so t 1 ends on the path's end. E.g. n 4
      // and t 0.6 give segment 2 with u 0.4; discrete mode takes the segment's start.
      std::size_t segment = std::min(static_cast<std::size_t>(t * static_cast<double>(n)), n - 1);
      double u = t * static_cast<double>(n) - static_cast<double>(segment);
      if (key->calculationMode == kCAAnimationDiscrete) u = 0;
      return pointValue(path.pointOnSegment(segment, u));
    }
    const auto& values = key->values;
    if (values.empty()) return nullptr;
    if (values.size() == 1) return values[0];
    std::vector<double> times = key->keyTimes;
    // keyTimes count only with one per value. Otherwise times are spread evenly, e.g. three values
    // give 0, 0.5 and 1.
    if (times.size() != values.size()) {
      times.clear();
      for (std::size_t i = 0; i < values.size(); ++i) times.push_back(static_cast<double>(i) / (values.size() - 1));
    }
    if (t <= times.front()) return values.front();
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
      // The loop skips to the first pair whose end time is at or past t. The last pair also takes
      // any t beyond it.
      if (t > times[i + 1] && i + 2 < values.size()) continue;
      if (key->calculationMode == kCAAnimationDiscrete) return t >= times[i + 1] ? values[i + 1] : values[i];
      double span = times[i + 1] - times[i];
      // A zero-length span jumps straight to the later value.
      double u = span > 0 ? (t - times[i]) / span : 1;
      return interpolate(values[i], values[i + 1], std::clamp(u, 0.0, 1.0));
    }
    return values.back();
  }
  return model;
}
