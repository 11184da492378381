#pragma once
// The text field of the account screens: a 10 x 25 left view always shown, so text and
// placeholder start 10 points in (screens may widen it).
#include "uikit/UITextField.h"

class Kp_TextField : public UITextField {
 public:
  using UITextField::UITextField;
  // initWithFrame: (plain init is a zero frame).
  static std::shared_ptr<Kp_TextField> initWithFrame(CGRect frame = {});
  OBJECT_CLASS(Kp_TextField)

  // Target of the field's own editing-did-begin event; does nothing.
  void textfieldclicked() {}

 private:
  void setUp();
};
