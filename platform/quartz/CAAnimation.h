#pragma once
// A layer animation, recorded on its layer by key. It does not change the layer's model values;
// it runs for duration x repeatCount on the run-loop clock (forever when repeatCount is HUGE_VALF
// or infinity), then tells its delegate finished YES; removal tells it finished NO.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "foundation/ObjectClass.h"

class CAAnimation;

class CAAnimationDelegate {
 public:
  virtual ~CAAnimationDelegate() = default;
  virtual void animationDidStart(CAAnimation& anim) { (void)anim; }
  virtual void animationDidStop(CAAnimation& anim, bool finished) { (void)anim, (void)finished; }
};

inline const std::string kCAMediaTimingFunctionLinear = "linear";
inline const std::string kCAMediaTimingFunctionEaseIn = "easeIn";
inline const std::string kCAMediaTimingFunctionEaseOut = "easeOut";
inline const std::string kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline const std::string kCAMediaTimingFunctionDefault = "default";
inline const std::string kCAFillModeRemoved = "removed";
inline const std::string kCAFillModeForwards = "forwards";
inline const std::string kCAFillModeBackwards = "backwards";
inline const std::string kCAFillModeBoth = "both";

class CAAnimation : public std::enable_shared_from_this<CAAnimation> {
 public:
  virtual ~CAAnimation() = default;
  OBJECT_CLASS(CAAnimation)

  double duration = 0.25;
  // 0 and 1 both mean once.
  double repeatCount = 0;
  bool autoreverses = false;
  bool removedOnCompletion = true;
  std::string fillMode = kCAFillModeRemoved;
  std::string timingFunction = kCAMediaTimingFunctionDefault;
  // The delegate is held strongly, as the platform does.
  std::shared_ptr<CAAnimationDelegate> delegate;

  bool repeatsForever() const { return std::isinf(repeatCount) || repeatCount >= 1e30; }
  // Seconds until the end, or a negative number when it never ends.
  double totalDuration() const;
};

class CAPropertyAnimation : public CAAnimation {
 public:
  OBJECT_CLASS(CAPropertyAnimation)
  std::string keyPath;
};
