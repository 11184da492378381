/*
 * Builds and lays out the alert box and turns button taps into choices. An owner sets the texts
 * and choices. showOnWindow then calls build, which throws away the old subviews and makes two
 * labels and one button per choice; after that the box fills the window and lays itself out.
 * layoutSubviews centres an alert or stacks a sheet at the bottom, with the cancel button set
 * apart. Taps and the static entries both go through pressButtonAtIndex, which blocks re-entry and
 * calls the subclass's choicePressed. The static entries pick the last showing box, searching
 * windows in order of their level.
 */
#include "uikit/UIAlertBox.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"

namespace {

constexpr CGFloat kAlertWidth = 270;
constexpr CGFloat kAlertButtonHeight = 44;
constexpr CGFloat kSheetButtonHeight = 57;
constexpr CGFloat kPadding = 16;

// Walks the tree parent first and skips hidden views with their whole subtrees. Boxes added later,
// or nested inside an earlier one, come later in out.
void collectBoxes(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIAlertBox>>& out) {
  if (!view || view->isHidden()) return;
  if (auto box = std::dynamic_pointer_cast<UIAlertBox>(view)) out.push_back(box);
  for (const auto& sub : view->subviews()) collectBoxes(sub, out);
}

// Empty text gives 0 so the callers can drop the gap after it. The huge height lets the label wrap
// freely to the width, and the result is rounded up.
CGFloat textHeight(const std::shared_ptr<UILabel>& label, CGFloat width) {
  if (!label || label->text().empty()) return 0;
  return std::ceil(label->sizeThatFits({width, 1e6}).height);
}

}  // namespace

UIAlertBox::UIAlertBox(Style style) : UIView(CGRect{}), style_(style) {
  // This is the dimming layer that covers the window; the white box sits inside it.
  setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
}

bool UIAlertBox::isShowing() const { return window() != nullptr; }

std::vector<long> UIAlertBox::displayOrder() const {
  std::vector<long> order;
  // By default the buttons appear in choice order; subclasses reorder them.
  for (long i = 0; i < static_cast<long>(choices_.size()); ++i) order.push_back(i);
  return order;
}

void UIAlertBox::showOnWindow(const std::shared_ptr<UIWindow>& window) {
  if (!window) return;
  build();
  setFrame(window->bounds());
  // This avoids adding the box twice when it is shown again on the same window. build has already
  // replaced its subviews either way.
  if (superview() != window) window->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
  setNeedsLayout();
  layoutIfNeeded();
}

void UIAlertBox::dismissBox() {
  // removeFromSuperview may drop the last owner. keep holds the object alive until this call
  // returns.
  auto keep = shared_from_this();
  removeFromSuperview();
}

void UIAlertBox::build() {
  // The loop walks a copy, since each removal changes the live subview list.
  for (auto& sub : std::vector<std::shared_ptr<UIView>>(subviews())) sub->removeFromSuperview();
  buttons_.clear();
  box_ = UIView::create();
  box_->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
  box_->layer()->setCornerRadius(style_ == Style::Alert ? 12 : 13);
  box_->setClipsToBounds(true);
  addSubview(box_);

  titleLabel_ = UILabel::create();
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
  titleLabel_->setTextAlignment(NSTextAlignment::Center);
  titleLabel_->setFont(style_ == Style::Alert ? UIFont::boldSystemFontOfSize(17) : UIFont::boldSystemFontOfSize(13));
  titleLabel_->setTextColor(style_ == Style::Alert ? UIColor::blackColor() : UIColor::grayColor());
  titleLabel_->setText(title_);
  box_->addSubview(titleLabel_);

  messageLabel_ = UILabel::create();
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
  messageLabel_->setTextAlignment(NSTextAlignment::Center);
  messageLabel_->setFont(UIFont::systemFontOfSize(13));
  messageLabel_->setTextColor(style_ == Style::Alert ? UIColor::blackColor() : UIColor::grayColor());
  messageLabel_->setText(message_);
  box_->addSubview(messageLabel_);

  // The closures hold the box weakly. The box owns the buttons, so a strong capture would form a
  // cycle.
  std::weak_ptr<UIAlertBox> weak = std::static_pointer_cast<UIAlertBox>(shared_from_this());
  for (long i = 0; i < static_cast<long>(choices_.size()); ++i) {
    const auto& choice = choices_[static_cast<std::size_t>(i)];
    auto button = UIButton::create();
    button->setTitle(choice.title, UIControlStateNormal);
    button->setTitleColor(choice.role == Role::Destructive ? UIColor::redColor() : UIColor::systemBlueColor(),
                          UIControlStateNormal);
    bool bold = choice.role == Role::Cancel;
    button->titleLabel()->setFont(bold ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17));
    button->setBackgroundColor(UIColor::whiteColor());
    button->setTag(static_cast<int>(i));
    button->addAction(
        [weak, i](const std::shared_ptr<UIControl>&) {
          // The press carries the choice index, not the button's display position.
          if (auto self = weak.lock()) self->pressButtonAtIndex(i);
        },
        UIControlEventTouchUpInside);
    buttons_.push_back(button);
  }
  // Sheets keep their cancel button in a box of its own below the others.
  for (long i : displayOrder()) {
    auto& button = buttons_[static_cast<std::size_t>(i)];
    // On a sheet, a cancel button is added to the dimming view itself, not to box_, so it can
    // float below the box.
    bool apart = style_ == Style::ActionSheet && choices_[static_cast<std::size_t>(i)].role == Role::Cancel;
    if (apart) {
      button->layer()->setCornerRadius(13);
      button->setClipsToBounds(true);
      addSubview(button);
    } else {
      box_->addSubview(button);
    }
  }
}

void UIAlertBox::layoutSubviews() {
  // Nothing exists to place until build has run.
  if (!box_) return;
  CGRect b = bounds();
  std::vector<long> order = displayOrder();
  if (style_ == Style::Alert) {
    // The alert is 270 wide but stays 10 points clear of each edge. On a 250-point window it is
    // 230 wide.
    CGFloat width = std::min(kAlertWidth, b.size.width - 20);
    CGFloat inner = width - 2 * kPadding;
    CGFloat y = 20;
    CGFloat th = textHeight(titleLabel_, inner);
    titleLabel_->setFrame({{kPadding, y}, {inner, th}});
    // The 4-point gap follows the title only when the title has text.
    y += th + (th > 0 ? 4 : 0);
    CGFloat mh = textHeight(messageLabel_, inner);
    messageLabel_->setFrame({{kPadding, y}, {inner, mh}});
    y += mh + 20;
    // Exactly two buttons sit side by side. At width 270 each is 134.5 wide, at x 0 and x 135.5,
    // leaving a 1-point seam.
    if (order.size() == 2) {
      CGFloat half = width / 2;
      buttons_[static_cast<std::size_t>(order[0])]->setFrame({{0, y}, {half - 0.5, kAlertButtonHeight}});
      buttons_[static_cast<std::size_t>(order[1])]->setFrame({{half + 0.5, y}, {half - 0.5, kAlertButtonHeight}});
      y += kAlertButtonHeight;
    } else {
      for (long i : order) {
        // The 0.5 offset leaves a hairline of box background above each stacked button as a
        // separator.
        buttons_[static_cast<std::size_t>(i)]->setFrame({{0, y + 0.5}, {width, kAlertButtonHeight - 0.5}});
        y += kAlertButtonHeight;
      }
    }
    // y is now the box's total height, used to centre the box on both axes.
    box_->setFrame({{(b.size.width - width) / 2, (b.size.height - y) / 2}, {width, y}});
    return;
  }
  // Sheets are inset 8 points on each side.
  CGFloat width = b.size.width - 16;
  CGFloat inner = width - 2 * kPadding;
  CGFloat y = 0;
  CGFloat th = textHeight(titleLabel_, inner), mh = textHeight(messageLabel_, inner);
  // With no title and no message, the header padding is dropped and buttons start at y 0.
  if (th + mh > 0) {
    y = 14;
    titleLabel_->setFrame({{kPadding, y}, {inner, th}});
    y += th + (th > 0 && mh > 0 ? 4 : 0);
    messageLabel_->setFrame({{kPadding, y}, {inner, mh}});
    y += mh + 14;
  }
  std::shared_ptr<UIButton> cancel;
  for (long i : order) {
    auto& button = buttons_[static_cast<std::size_t>(i)];
    // Cancel buttons get no frame here; only the last one in display order is kept to be placed
    // below.
    if (choices_[static_cast<std::size_t>(i)].role == Role::Cancel) {
      cancel = button;
      continue;
    }
    button->setFrame({{0, y + 0.5}, {width, kSheetButtonHeight - 0.5}});
    y += kSheetButtonHeight;
  }
  // Sheets stack upward from 8 points above the bottom. On a 600-high view the cancel button spans
  // y 535 to 592, and the box ends at 527.
  CGFloat bottom = b.size.height - 8;
  if (cancel) {
    cancel->setFrame({{8, bottom - kSheetButtonHeight}, {width, kSheetButtonHeight}});
    bottom -= kSheetButtonHeight + 8;
  }
  box_->setFrame({{8, bottom - y}, {width, y}});
  // A sheet with no texts and only a cancel button has y 0, so its empty box is hidden.
  box_->setHidden(y <= 0);
}

bool UIAlertBox::pressButtonAtIndex(long index) {
  // pressing_ makes a press from inside choicePressed return false rather than nest.
  if (!isShowing() || pressing_ || index < 0 || index >= static_cast<long>(choices_.size())) return false;
  // choicePressed may dismiss the box and drop its last owner, so keep holds it until the call
  // returns.
  auto keep = shared_from_this();
  pressing_ = true;
  choicePressed(index);
  pressing_ = false;
  return true;
}

bool UIAlertBox::pressButtonTitled(const std::string& title) {
  // When titles repeat, the first matching index wins.
  for (long i = 0; i < static_cast<long>(choices_.size()); ++i)
    if (choices_[static_cast<std::size_t>(i)].title == title) return pressButtonAtIndex(i);
  return false;
}

std::shared_ptr<UIButton> UIAlertBox::buttonAtIndex(long index) const {
  if (index < 0 || index >= static_cast<long>(buttons_.size())) return nullptr;
  return buttons_[static_cast<std::size_t>(index)];
}

std::vector<std::string> UIAlertBox::texts() const {
  std::vector<std::string> out;
  if (!title_.empty()) out.push_back(title_);
  if (!message_.empty()) out.push_back(message_);
  for (long i : displayOrder()) out.push_back(choices_[static_cast<std::size_t>(i)].title);
  return out;
}

std::shared_ptr<UIAlertBox> UIAlertBox::topmostOnWindow(UIWindow* window) {
  std::vector<std::shared_ptr<UIAlertBox>> boxes;
  if (window) {
    collectBoxes(std::static_pointer_cast<UIView>(window->shared_from_this()), boxes);
  } else {
    auto windows = UIApplication::sharedApplication().windows();
    // The sort is stable and ascending by windowLevel, so windows of equal level keep their
    // registration order. Boxes on higher windows end up later in boxes.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel < b->windowLevel; });
    for (const auto& w : windows) collectBoxes(w, boxes);
  }
  // Searching from the back finds the front-most box that is still on a window.
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
    if ((*it)->isShowing()) return *it;
  return nullptr;
}

std::vector<std::string> UIAlertBox::textsOnWindow(UIWindow* window) {
  auto box = topmostOnWindow(window);
  return box ? box->texts() : std::vector<std::string>{};
}

bool UIAlertBox::pressButtonTitled(UIWindow* window, const std::string& title) {
  auto box = topmostOnWindow(window);
  return box && box->pressButtonTitled(title);
}

bool UIAlertBox::pressButtonAtIndex(UIWindow* window, long index) {
  auto box = topmostOnWindow(window);
  return box && box->pressButtonAtIndex(index);
}
