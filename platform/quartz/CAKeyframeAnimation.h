#pragma once
#include <vector>

#include "quartz/CAAnimation.h"

class CAKeyframeAnimation : public CAPropertyAnimation {
 public:
  static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(const std::string& path);
  std::string className() const override { return "CAKeyframeAnimation"; }
  std::vector<Value> values;
  std::vector<double> keyTimes;
};
