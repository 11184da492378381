#pragma once
#include <memory>

#include "quartz/CGGeometry.h"

class UIColor;

class NSShadow {
 public:
  static std::shared_ptr<NSShadow> create() { return std::make_shared<NSShadow>(); }
  CGSize shadowOffset{0, -3};
  CGFloat shadowBlurRadius = 0;
  std::shared_ptr<UIColor> shadowColor;  // null: black at one third opacity
};
