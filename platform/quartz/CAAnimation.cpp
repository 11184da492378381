/*
 * Computes an animation's overall length and makes basic and keyframe animations bound to a key
 * path.
 */
#include "quartz/CAAnimation.h"

#include "quartz/CABasicAnimation.h"
#include "quartz/CAKeyframeAnimation.h"

// Returns -1 when it never ends. A repeatCount of 0 or 1 means one run. E.g. duration 0.5,
// autoreverses and repeatCount 3 give 3 seconds.
double CAAnimation::totalDuration() const {
  if (repeatsForever()) return -1;
  double once = duration * (autoreverses ? 2 : 1);
  return once * (repeatCount > 1 ? repeatCount : 1);
}

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const std::string& path) {
  auto a = std::make_shared<CABasicAnimation>();
  a->keyPath = path;
  return a;
}

std::shared_ptr<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(const std::string& path) {
  auto a = std::make_shared<CAKeyframeAnimation>();
  a->keyPath = path;
  return a;
}
