/*
 * Moves each button subview, after the normal layout, to the bar edge nearer its centre; a button
 * centred exactly at mid-width stays where it is.
 */
#include "app/Kp_NavigationBar.h"

#include "uikit/UIButton.h"

void Kp_NavigationBar::layoutSubviews() {
  UINavigationBar::layoutSubviews();
  double w = bounds().size.width;
  for (auto& sub : subviews()) {
    auto button = std::dynamic_pointer_cast<UIButton>(sub);
    if (!button) continue;
    if (button->centerX() < w / 2) button->setX(0);
    else if (button->centerX() > w / 2) button->setX(w - button->width());
  }
}
