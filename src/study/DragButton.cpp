/*
 * Makes a zero-frame chip of the given button type, carrying no answer yet.
 */
#include "study/DragButton.h"

std::shared_ptr<DragButton> DragButton::buttonWithType(UIButtonType type) {
  auto button = std::make_shared<DragButton>(CGRect{});
  button->setButtonType(type);
  return button;
}
