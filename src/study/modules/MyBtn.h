#pragma once
// An option or OK button of the passage page, carrying the question and option it belongs to:
// `corrent` 1 for the right option, `sec` the question's index, `row` the option's, `str` a
// fill-in answer's accepted answers. No behaviour of its own.
#include <memory>
#include <string>

#include "foundation/ObjectClass.h"
#include "uikit/UIButton.h"

class MyBtn : public UIButton {
 public:
  OBJECT_CLASS(MyBtn)
  using UIButton::UIButton;
  static std::shared_ptr<MyBtn> buttonWithType(UIButtonType type) {
    auto b = create();
    b->setButtonType(type);
    return b;
  }

  int corrent = 0;
  int sec = 0;
  int row = 0;
  std::string str;
};
