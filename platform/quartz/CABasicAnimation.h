/*
 * A property animation of one key path, described by a from, to and by value.
 */
#pragma once
#include "foundation/Value.h"
#include "quartz/CAAnimation.h"

class CABasicAnimation : public CAPropertyAnimation {
 public:
  static std::shared_ptr<CABasicAnimation> animationWithKeyPath(const std::string& path);
  OBJECT_CLASS(CABasicAnimation)
  Value fromValue;
  Value toValue;
  Value byValue;
};
