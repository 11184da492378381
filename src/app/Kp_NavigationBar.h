#pragma once
// A navigation bar that pins its buttons to the nearer edge. Nothing in the app makes one.
#include "uikit/UINavigationBar.h"

class Kp_NavigationBar : public UINavigationBar {
 public:
  using UINavigationBar::UINavigationBar;
  std::string className() const override { return "Kp_NavigationBar"; }
  void layoutSubviews() override;
};
