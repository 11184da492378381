#pragma once
#include <memory>

#include "foundation/ObjectClass.h"
#include "quartz/CGGeometry.h"

class UIColor;

class NSShadow {
 public:
  OBJECT_CLASS(NSShadow)
  CGSize shadowOffset{0, -3};
  CGFloat shadowBlurRadius = 0;
  std::shared_ptr<UIColor> shadowColor;  // null: black at one third opacity
};
