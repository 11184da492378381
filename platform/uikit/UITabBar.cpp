/*
 * Lays out and draws the tab bar and its item buttons. setItems replaces the UITabBarButton
 * subviews, one per item, and wires each tap to onSelect with its index. setSelectedIndex marks
 * the matching button, and each button redraws its image and label on its next layout.
 * layoutSubviews splits the width evenly among the buttons only.
 */
#include "uikit/UITabBar.h"

#include <algorithm>

#include "paint/StylePainter.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITabBarItem.h"

UITabBarButton::UITabBarButton(std::shared_ptr<UITabBarItem> item, int index) : item_(std::move(item)), index_(index) {}

// Empty when the button has no item.
std::string UITabBarButton::visibleText() const { return item_ ? item_->title : std::string(); }

std::shared_ptr<UIImage> UITabBarButton::visibleImage() const {
  if (!item_) return nullptr;
  // The selected image is shown only while selected and when set; otherwise the plain image is
  // shown.
  if (isSelected() && item_->selectedImage) return item_->selectedImage;
  return item_->image;
}

void UITabBarButton::layoutSubviews() {
  // The image view and label are created on the first layout and reused by later layouts.
  if (!imageView_) {
    imageView_ = UIImageView::create();
    label_ = UILabel::create();
    label_->setFont(UIFont::systemFontOfSize(10));
    label_->setTextAlignment(NSTextAlignment::Center);
    addSubview(imageView_);
    addSubview(label_);
  }
  CGRect b = bounds();
  auto img = visibleImage();
  imageView_->setImage(img);
  CGSize is = img ? img->size() : CGSize{0, 0};
  bool hasTitle = item_ && !item_->title.empty();
  double labelH = hasTitle ? 12 : 0;
  // The image is centred in the area above the label. With 80 × 49 bounds, a 25 × 25 image and a
  // title, it sits at (27.5, 6), and the label at y 49 − 12 − 2 = 35.
  imageView_->setFrame({{(b.size.width - is.width) / 2, (b.size.height - labelH - is.height) / 2}, is});
  label_->setText(hasTitle ? item_->title : "");
  label_->setTextColor(isSelected() ? tintColor() : UIColor::grayColor());
  label_->setFrame({{0, b.size.height - labelH - 2}, {b.size.width, labelH}});
}

void UITabBar::setItems(std::vector<std::shared_ptr<UITabBarItem>> items) {
  // Old item buttons go; custom subviews stay.
  auto subs = subviews();
  for (auto& s : subs)
    if (std::dynamic_pointer_cast<UITabBarButton>(s)) s->removeFromSuperview();
  items_ = std::move(items);
  // The bar owns the buttons, and they own the actions, so the closures hold the bar weakly to
  // avoid a cycle. shared_from_this needs the bar to be owned by a shared_ptr.
  std::weak_ptr<UIView> weak = std::static_pointer_cast<UIView>(shared_from_this());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto button = std::make_shared<UITabBarButton>(items_[i], static_cast<int>(i));
    // i is captured by value, so each button reports its own position.
    button->addAction([weak, i](const std::shared_ptr<UIControl>&) {
      auto self = std::static_pointer_cast<UITabBar>(weak.lock());
      if (self && self->onSelect) self->onSelect(static_cast<int>(i));
    }, UIControlEventTouchUpInside);
    addSubview(button);
  }
  // The old selected index is reapplied to the new buttons. It is not clamped, so an index past
  // the new count leaves no button selected.
  setSelectedIndex(selected_);
  setNeedsLayout();
}

std::shared_ptr<UITabBarItem> UITabBar::selectedItem() const {
  return selected_ >= 0 && selected_ < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(selected_)] : nullptr;
}

void UITabBar::setSelectedIndex(int index) {
  selected_ = index;
  for (auto& s : subviews())
    if (auto b = std::dynamic_pointer_cast<UITabBarButton>(s)) {
      b->setSelected(b->index() == index);
      b->setNeedsLayout();
    }
}

void UITabBar::layoutSubviews() {
  CGRect b = bounds();
  std::vector<std::shared_ptr<UITabBarButton>> buttons;
  for (auto& s : subviews())
    if (auto button = std::dynamic_pointer_cast<UITabBarButton>(s)) buttons.push_back(button);
  if (buttons.empty()) return;
  // With bounds 375 wide and 5 buttons, each button gets 75 points.
  double w = b.size.width / static_cast<double>(buttons.size());
  for (std::size_t i = 0; i < buttons.size(); ++i)
    buttons[i]->setFrame({{w * static_cast<double>(i), 0}, {w, b.size.height}});
}

void UITabBar::drawRect(CGRect rect) {
  (void)rect;
  StylePainter::Bar look;
  look.background = backgroundImage;
  look.tint = barTintColor;
  look.translucent = translucent;
  look.shadow = shadowImage;
  // A tab bar keeps its hairline off the bottom edge.
  look.hairlineAtBottom = false;
  StylePainter::drawBar(UIGraphicsGetCurrentContext(), bounds(), look);
}
