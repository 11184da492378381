#pragma once
// The main screen: 375 x 667 points unless configured (tests use 320 x 480 and 320 x 568), two pixels
// a point unless configured (which picture files a name finds first).
#include "quartz/CGGeometry.h"

class UIScreen {
 public:
  static UIScreen& mainScreen();
  CGRect bounds() const { return {{0, 0}, size_}; }
  double scale() const { return scale_; }
  void setSize(CGSize size) { size_ = size; }
  void setScale(double scale) { scale_ = scale; }
  static constexpr CGSize kDefaultSize{375, 667};

 private:
  CGSize size_ = kDefaultSize;
  double scale_ = 2;
};
