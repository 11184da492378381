#pragma once
#include <vector>

#include "foundation/Value.h"
#include "quartz/CAAnimation.h"
#include "quartz/CGPath.h"

// calculationMode values.
inline const std::string kCAAnimationLinear = "linear";
inline const std::string kCAAnimationDiscrete = "discrete";
inline const std::string kCAAnimationPaced = "paced";

// Moves a key path through `values` (at `keyTimes`, shares of the duration; evenly spread when
// not given one per value) or, for a point-valued key path such as "position", along `path`
// (each path element taking an equal share of time, or the whole path at an even speed when
// paced). A path takes precedence over values.
class CAKeyframeAnimation : public CAPropertyAnimation {
 public:
  static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(const std::string& path);
  OBJECT_CLASS(CAKeyframeAnimation)
  std::vector<Value> values;
  std::vector<double> keyTimes;
  CGPathRef path;
  std::string calculationMode = kCAAnimationLinear;
};
