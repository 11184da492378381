#pragma once
#include "foundation/ObjectClass.h"
// A unit tile that draws itself: each drawing sets the background picture "006" and adds a title
// label and a picture view loaded from `URL`. No screen makes one.
#include <string>

#include "uikit/UIButton.h"

class KpUnitButton : public UIButton {
 public:
  using UIButton::UIButton;
  OBJECT_CLASS(KpUnitButton)
  void drawRect(CGRect rect) override;

  std::string URL;
  std::string unitTitle;
};
