/*
 * Factory functions build an item that holds either a custom view, or a title or image with a
 * style and an optional action. The bar asks barView for what to show. For a title or image item,
 * barView makes one system button on first use, copies the item's fields into it on every call,
 * and wires the button's touch-up to sendAction.
 */
#include "uikit/UIBarButtonItem.h"

#include "uikit/UIButton.h"
#include "uikit/UIImage.h"

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithCustomView(std::shared_ptr<UIView> view) {
  auto item = std::make_shared<UIBarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithTitle(const std::string& title, UIBarButtonItemStyle style,
                                                                std::optional<Action> action) {
  auto item = std::make_shared<UIBarButtonItem>();
  item->title = title;
  item->style = style;
  item->action = std::move(action);
  return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithImage(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style,
                                                                std::optional<Action> action) {
  auto item = std::make_shared<UIBarButtonItem>();
  item->image = std::move(image);
  item->style = style;
  item->action = std::move(action);
  return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem system,
                                                                              std::optional<Action> action) {
  // Indexed by the enum's value, so the entries must stay in the enum's order; both space items
  // get an empty title.
  static const char* titles[] = {"完成", "取消", "编辑", "存储", "+", "", ""};
  auto item = initWithTitle(titles[static_cast<int>(system)], UIBarButtonItemStyle::Plain, std::move(action));
  // Only Done changes the style; every other system item stays Plain.
  if (system == UIBarButtonSystemItem::Done) item->style = UIBarButtonItemStyle::Done;
  return item;
}

std::shared_ptr<UIView> UIBarButtonItem::barView() {
  if (customView_) return customView_;
  if (!button_) {
    button_ = UIButton::buttonWithType(UIButtonType::System);
    // The item owns the button, so a strong capture would make a cycle; the weak one skips the
    // action once the item is gone.
    std::weak_ptr<UIBarButtonItem> weak = weak_from_this();
    button_->addAction([weak](const std::shared_ptr<UIControl>&) {
      if (auto self = weak.lock()) self->sendAction();
    }, UIControlEventTouchUpInside);
  }
  // Applied again on each call, so later edits to title, image, tint or enabled show the next time
  // the bar asks.
  button_->setTitle(title, UIControlStateNormal);
  button_->setImage(image, UIControlStateNormal);
  if (tintColor) button_->setTintColor(tintColor);
  button_->setEnabled(enabled);
  button_->sizeToFit();
  return button_;
}

void UIBarButtonItem::sendAction() {
  // Checked here as well as on the button, so a direct call also obeys enabled; the item itself is
  // passed as sender.
  if (action && enabled) action->invoke(shared_from_this());
}
