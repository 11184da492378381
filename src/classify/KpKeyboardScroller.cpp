/*
 * Watches keyboard show and hide notifications for one root view. On show, it takes the first
 * responder inside that root and picks a scroll view among its ancestors. It then saves that
 * scroll view's bottom inset and offset, extends the inset over the covered part, and scrolls the
 * field and its companion rect above the keyboard. On hide, it restores the saved values. Only one
 * scroll view is tracked at a time, and moving to another restores the previous one first.
 */
#include "classify/KpKeyboardScroller.h"

#include <algorithm>

#include "foundation/NSNotificationCenter.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIResponder.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIView.h"

std::shared_ptr<KpKeyboardScroller> KpKeyboardScroller::watch(const std::shared_ptr<UIView>& root, Companion companion) {
  auto scroller = std::make_shared<KpKeyboardScroller>();
  scroller->root_ = root;
  scroller->companion_ = std::move(companion);
  std::weak_ptr<KpKeyboardScroller> weak = scroller;
  auto& center = NSNotificationCenter::defaultCenter();
  const std::weak_ptr<const void> observer = scroller;
  // The handlers capture a weak pointer, so once the screen drops the scroller the notifications
  // do nothing.
  center.addObserver(observer, UIKeyboardWillShowNotification, [weak](const NSNotification& n) {
    if (auto self = weak.lock())
      self->keyboardWillShow(UIKeyboard::frameFromUserInfo(n.userInfo, UIKeyboardFrameEndUserInfoKey).origin.y);
  });
  center.addObserver(observer, UIKeyboardWillHideNotification, [weak](const NSNotification&) {
    if (auto self = weak.lock()) self->keyboardWillHide();
  });
  return scroller;
}

double KpKeyboardScroller::scrollNeeded(CGRect field, CGRect keep, double visibleTop, double keyboardTop, double margin) {
  const CGRect both = CGRectUnion(field, keep);
  // Gives how far the bottom of the union, plus the margin, lies below the keyboard. For example,
  // a bottom of 600 with margin 8 and keyboard top 500 gives 108. That amount is capped at the
  // field's distance below visibleTop, e.g. 50 when the field's top is 150 and visibleTop is 100.
  const double down = CGRectGetMaxY(both) + margin - keyboardTop;
  if (down <= 0) return 0;
  // The field itself wins over its companion when both cannot show.
  return std::max(0.0, std::min(down, CGRectGetMinY(field) - visibleTop));
}

void KpKeyboardScroller::keyboardWillShow(double keyboardTop) {
  auto root = root_.lock();
  auto field = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
  // A first responder outside root, or one that is not a view, is left alone.
  if (!root || !field || !field->isDescendantOfView(root)) return;
  // The nearest scroll view holding the field whose part above the keyboard can show it (a
  // text view scrolls its own text, so it is not one of them); failing that, the outermost.
  const CGRect fieldRect = field->convertRectToView(field->bounds(), nullptr);
  std::shared_ptr<UIScrollView> scroll;
  for (auto v = field->superview(); v; v = v->superview()) {
    if (auto s = std::dynamic_pointer_cast<UIScrollView>(v)) {
      scroll = s;
      const double top = s->convertRectToView(s->bounds(), nullptr).origin.y;
      // For example, a scroll view top at 420 with the keyboard at 500 gives 80, which is at least
      // 44 + 16 for a 44-point field, so the search stops there.
      if (keyboardTop - top >= fieldRect.size.height + 16) break;
    }
    if (v == root) break;
  }
  if (!scroll || !scroll->window()) return;
  // The saved inset and offset are taken only when the scroll view changes, so repeated shows for
  // the same one keep the values from before the first show.
  if (scrolled_.lock() != scroll) {
    keyboardWillHide();
    scrolled_ = scroll;
    savedBottomInset_ = scroll->contentInset().bottom;
    savedOffsetY_ = scroll->contentOffset().y;
  }
  const CGRect onWindow = scroll->convertRectToView(scroll->bounds(), nullptr);
  UIEdgeInsets inset = scroll->contentInset();
  // The inset covers the part of the scroll view under the keyboard, e.g. 800 - 500 = 300, and
  // never drops below its own saved inset.
  inset.bottom = std::max(savedBottomInset_, CGRectGetMaxY(onWindow) - keyboardTop);
  scroll->setContentInset(inset);
  const CGRect keep = companion_ ? companion_(field) : CGRectZero;
  const double down = scrollNeeded(fieldRect, keep, onWindow.origin.y, keyboardTop);
  const double lowest = -inset.top;
  const double highest = std::max(lowest, scroll->contentSize().height + inset.bottom - scroll->height());
  const CGPoint offset = scroll->contentOffset();
  // The offset is clamped between the top inset and the end of the content, counting the new
  // bottom inset.
  scroll->setContentOffset(CGPointMake(offset.x, std::clamp(offset.y + down, lowest, highest)));
}

void KpKeyboardScroller::keyboardWillHide() {
  auto scroll = scrolled_.lock();
  // Clearing the tracked scroll view first makes a second hide do nothing.
  scrolled_.reset();
  if (!scroll) return;
  UIEdgeInsets inset = scroll->contentInset();
  inset.bottom = savedBottomInset_;
  scroll->setContentInset(inset);
  const double lowest = -inset.top;
  const double highest = std::max(lowest, scroll->contentSize().height + inset.bottom - scroll->height());
  scroll->setContentOffset(CGPointMake(scroll->contentOffset().x, std::clamp(savedOffsetY_, lowest, highest)));
}
