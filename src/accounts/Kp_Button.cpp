/*
 * A button that draws its text in a label of its own. The label covers the whole button and is
 * right-aligned, in 14-point black system font. setTitle writes text into the label; setDict also
 * keeps the dictionary and shows its "Name".
 */
#include "accounts/Kp_Button.h"

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"

std::shared_ptr<Kp_Button> Kp_Button::initWithFrame(CGRect frame) {
  auto button = std::make_shared<Kp_Button>(frame);
  button->_label = UILabel::create(CGRectMake(0, 0, frame.size.width, frame.size.height));
  button->_label->setTextAlignment(NSTextAlignment::Right);
  button->_label->setFont(UIFont::systemFontOfSize(14));
  button->_label->setTextColor(UIColor::blackColor());
  button->addSubview(button->_label);
  return button;
}

void Kp_Button::layoutSubviews() {
  UIButton::layoutSubviews();
  // Keeps the label matching the button's size after every resize.
  if (_label) _label->setFrame(CGRectMake(0, 0, width(), height()));
}

void Kp_Button::setTitle(const std::string& title) {
  if (_label) _label->setText(title);
}

void Kp_Button::setDict(const Value& dict) {
  dict_ = dict;
  if (_label) _label->setText(stringValue(valueFor(dict, "Name")));
}
