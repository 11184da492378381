#pragma once
// A button class with one empty method. Nothing in the app makes one.
#include "uikit/UIButton.h"

class KpZButton : public UIButton {
 public:
  using UIButton::UIButton;
  OBJECT_CLASS(KpZButton)
  void buttonFunc() {}
};
