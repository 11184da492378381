#pragma once
// A navigation bar that pins its buttons to the nearer edge. Nothing in the app makes one.
#include "uikit/UINavigationBar.h"

class Kp_NavigationBar : public UINavigationBar {
 public:
  using UINavigationBar::UINavigationBar;
  OBJECT_CLASS(Kp_NavigationBar)
  void layoutSubviews() override;
};
