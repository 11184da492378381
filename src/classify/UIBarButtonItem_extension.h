#pragma once
// A bar button item from a picture name. Nothing in the app calls it.
#include <memory>
#include <string>

#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"

class UIBarButtonItem_extension {
 public:
  // A custom-view item: a button with the named picture as its normal background, sized to the
  // picture, sending the action to the target on touch-up inside.
  template <class Tgt, class M>
  static std::shared_ptr<UIBarButtonItem> itemWithImageName(const std::string& name, const std::shared_ptr<Tgt>& target,
                                                            M action) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    auto image = UIImage::imageNamed(name);
    button->setBackgroundImage(image, UIControlStateNormal);
    if (image) button->setFrame({{0, 0}, image->size()});
    button->addTarget(target, action, UIControlEventTouchUpInside);
    return UIBarButtonItem::initWithCustomView(button);
  }
};
