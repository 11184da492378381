/*
 * Builds and draws a navigation bar from the item it is given. appearance() makes one shared proxy
 * bar on first call, and every other bar copies the proxy's look in its constructor, so proxy
 * settings reach only bars built afterwards. setItem removes the previous button and title views
 * and adds new ones. refreshItem repeats that only when the item swapped those views, and
 * layoutSubviews places the label, title view and buttons on each pass. drawRect hands the stored
 * images, tint and translucency to StylePainter.
 */
#include "uikit/UINavigationBar.h"

#include "paint/StylePainter.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationItem.h"

namespace {
// Raised only while the proxy is being constructed, so the constructor does not ask appearance()
// for a proxy that is still being made.
bool gMakingProxy = false;
}

UINavigationBar& UINavigationBar::appearance() {
  // Built once, on first call; the function-local static keeps the proxy for the rest of the
  // program.
  static auto proxy = [] {
    gMakingProxy = true;
    auto p = std::make_shared<UINavigationBar>(CGRectZero);
    gMakingProxy = false;
    return p;
  }();
  return *proxy;
}

UINavigationBar::UINavigationBar() : UINavigationBar(CGRectZero) {}

UINavigationBar::UINavigationBar(CGRect frame) : UIView(frame) {
  // The proxy itself is made through this constructor too; it has nothing to copy.
  if (!gMakingProxy) applyAppearance(appearance());
}

void UINavigationBar::applyAppearance(const UINavigationBar& from) {
  // Copying from itself is skipped, as when the proxy is handed its own reference.
  if (&from == this) return;
  translucent = from.translucent;
  barStyle = from.barStyle;
  // A null colour or shadow on the source leaves this bar's own value, while translucent and
  // barStyle are always overwritten.
  if (from.barTintColor) barTintColor = from.barTintColor;
  if (from.shadowImage) shadowImage = from.shadowImage;
  titleTextAttributes.merge(from.titleTextAttributes);
  // Only non-null background images are copied, per metrics; metrics the source has no image for
  // keep this bar's image.
  for (auto& [metrics, image] : from.backgrounds_)
    if (image) backgrounds_[metrics] = image;
  if (from.ownTintColor()) setTintColor(from.ownTintColor());
}

void UINavigationBar::setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics) {
  backgrounds_[metrics] = std::move(image);
  setNeedsDisplay();
}

// Null when nothing was set for those metrics; Compact does not fall back to Default.
std::shared_ptr<UIImage> UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
  auto it = backgrounds_.find(metrics);
  return it != backgrounds_.end() ? it->second : nullptr;
}

void UINavigationBar::setItem(std::shared_ptr<UINavigationItem> item, bool showsBack, std::function<void()> back) {
  item_ = std::move(item);
  showsBack_ = showsBack;
  back_ = back;
  // These are the views refreshItem compares against to tell whether the item swapped its buttons
  // since this call.
  shownLeft_ = item_ ? item_->leftBarButtonItem : nullptr;
  shownRight_ = item_ ? item_->rightBarButtonItem : nullptr;
  if (left_) left_->removeFromSuperview();
  if (right_) right_->removeFromSuperview();
  // Button views are rebuilt from scratch on each call; the old ones leave the bar first.
  left_.reset();
  right_.reset();
  // The bar holds only the shown item's title view: an earlier item's goes, unless it has since
  // been put somewhere else.
  if (shownTitleView_ && shownTitleView_->superview().get() == this) shownTitleView_->removeFromSuperview();
  shownTitleView_ = item_ ? item_->titleView : nullptr;
  // The title label is made once and kept across items.
  if (!titleLabel_) {
    titleLabel_ = UILabel::create();
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    addSubview(titleLabel_);
  }
  // With no item the bar shows an empty title only, since the button views were already removed
  // above.
  if (!item_) {
    titleLabel_->setText("");
    return;
  }
  // layoutSubviews recomputes this hidden flag on every pass, so it also unhides the label for
  // items without a title view.
  if (item_->titleView) titleLabel_->setHidden(true);
  // A left bar button item takes the back button's place; the back button appears only when
  // showsBack is set and the item does not hide it.
  if (item_->leftBarButtonItem) {
    left_ = item_->leftBarButtonItem->barView();
  } else if (showsBack && !item_->hidesBackButton) {
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setTitle("返回", UIControlStateNormal);
    button->setTintColor(UIView::tintColor());
    // The tap calls the captured copy of back; an empty function makes the tap do nothing.
    button->addAction([back](const std::shared_ptr<UIControl>&) {
      if (back) back();
    }, UIControlEventTouchUpInside);
    button->sizeToFit();
    left_ = button;
  }
  if (item_->rightBarButtonItem) right_ = item_->rightBarButtonItem->barView();
  if (left_) addSubview(left_);
  if (right_) addSubview(right_);
  if (item_->titleView) addSubview(item_->titleView);
  // Laying out now gives the new subviews their frames before the next draw.
  setNeedsLayout();
  layoutIfNeeded();
}

void UINavigationBar::refreshItem() {
  // A changed title alone needs no rebuild, because layoutSubviews rereads item_->title each pass.
  if (item_ && (item_->leftBarButtonItem != shownLeft_ || item_->rightBarButtonItem != shownRight_ ||
                item_->titleView != shownTitleView_))
    setItem(item_, showsBack_, back_);
  setNeedsLayout();
}

void UINavigationBar::layoutSubviews() {
  CGRect b = bounds();
  if (titleLabel_) {
    bool custom = item_ && item_->titleView;
    titleLabel_->setHidden(custom);
    titleLabel_->setText(item_ ? item_->title : "");
    titleLabel_->setFont(titleTextAttributes.font ? titleTextAttributes.font : UIFont::boldSystemFontOfSize(17));
    titleLabel_->setTextColor(titleTextAttributes.foregroundColor ? titleTextAttributes.foregroundColor : UIColor::blackColor());
    // The label spans the middle 60% of the width, e.g. 64 to 256 on a 320-point bar, leaving 64
    // points each side for the buttons.
    titleLabel_->setFrame({{b.size.width * 0.2, 0}, {b.size.width * 0.6, b.size.height}});
    if (custom) {
      auto tv = item_->titleView;
      CGSize s = tv->frame().size;
      // The title view keeps its own size and is centred in the bar.
      tv->setFrame({{(b.size.width - s.width) / 2, (b.size.height - s.height) / 2}, s});
    }
  }
  if (left_) {
    CGSize s = left_->frame().size;
    // Buttons keep their size, sit 8 points in from their edge and are centred vertically, e.g. a
    // 30-high button on a 44-high bar goes at y 7.
    left_->setFrame({{8, (b.size.height - s.height) / 2}, s});
  }
  if (right_) {
    CGSize s = right_->frame().size;
    right_->setFrame({{b.size.width - 8 - s.width, (b.size.height - s.height) / 2}, s});
  }
}

void UINavigationBar::drawRect(CGRect rect) {
  (void)rect;
  // The bar sits under the status bar (y 20 on a full screen); its look reaches the top.
  StylePainter::Bar look;
  look.background = backgroundImageForBarMetrics(UIBarMetrics::Default);
  look.tint = barTintColor;
  look.translucent = translucent;
  look.shadow = shadowImage;
  // The bar's own y is clamped to 0...20, e.g. at y 20 the look reaches 20 points up, at y 0 not
  // at all, and any bar lower down still reaches only 20.
  look.extendUp = std::max(0.0, std::min(20.0, frame().origin.y));
  look.hairlineAtBottom = true;
  StylePainter::drawBar(UIGraphicsGetCurrentContext(), bounds(), look);
}
