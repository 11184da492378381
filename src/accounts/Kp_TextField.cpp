/*
 * Sets up the account screens' text field: initWithFrame creates the field and runs setUp, which
 * adds the left view and the editing target.
 */
#include "accounts/Kp_TextField.h"

std::shared_ptr<Kp_TextField> Kp_TextField::initWithFrame(CGRect frame) {
  auto field = std::make_shared<Kp_TextField>(frame);
  field->setUp();
  return field;
}

void Kp_TextField::setUp() {
  setLeftView(UIView::create(CGRectMake(0, 0, 10, 25)));
  leftViewMode = UITextFieldViewMode::Always;
  addTarget(self(), &Kp_TextField::textfieldclicked, UIControlEventEditingDidBegin);
}
