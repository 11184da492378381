/*
 * Builds the button with an empty frame, then sets the requested type on it.
 */
#include "buttons/KpZ_Button.h"

std::shared_ptr<KpZ_Button> KpZ_Button::buttonWithType(UIButtonType type) {
  auto button = std::make_shared<KpZ_Button>(CGRect{});
  button->setButtonType(type);
  return button;
}
