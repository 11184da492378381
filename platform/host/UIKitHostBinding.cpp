/*
 * Connects the desktop host's blocks to the application. Drawing and hit testing share one list of
 * the visible windows, sorted back to front by window level. A touch sequence picks its window on
 * Began and keeps it in a weak static for the later phases. The wheel goes first to an optional
 * installed handler and otherwise to the innermost scroll view under the pointer. Keys and text
 * pass through the hardware keyboard, and the rest callback lowers the caches and trims the heap.
 */
#include "UIKitHostBinding.h"

#include <cairo.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/NSRunLoop.h"
#include "paint/ScaledCopies.h"
#include "render/ViewRenderer.h"
#include "uikit/UIApplication.h"
#include "uikit/UIHardwareKeyboard.h"
#include "uikit/UIImage.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

// A function-local static, so it exists before its first use. It stays empty until setWheelHandler
// is called, and onWheel then falls back to scrollUnder.
UIKitHostBinding::WheelHandler& wheelHandler() {
  static UIKitHostBinding::WheelHandler handler;
  return handler;
}

std::vector<std::shared_ptr<UIWindow>> visibleWindows() {
  std::vector<std::shared_ptr<UIWindow>> list;
  for (const auto& w : UIApplication::sharedApplication().windows()) {
    if (w && !w->isHidden()) list.push_back(w);
  }
  // stable_sort keeps the order of windows() among windows of equal level. Iterating this list
  // backwards, as touch and scrollUnder do, therefore visits the later window of a tie first.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a->windowLevel < b->windowLevel; });
  return list;
}

// The window a touch sequence started in keeps the rest of it.
std::weak_ptr<UIWindow>& touchWindow() {
  static std::weak_ptr<UIWindow> window;
  return window;
}

void touch(DesktopHost::TouchPhase phase, CGPoint point) {
  std::shared_ptr<UIWindow> target;
  if (phase == DesktopHost::TouchPhase::Began) {
    auto windows = visibleWindows();
    // The search runs front to back and stops at the first window whose hit test returns a view.
    // Each window's layoutTree runs before its hitTest.
    for (auto it = windows.rbegin(); it != windows.rend() && !target; ++it) {
      (*it)->layoutTree();
      // Only the window's frame origin is subtracted. For example, a window at (0, 400) turns the
      // screen point (100, 450) into the local point (100, 50).
      CGPoint local{point.x - (*it)->frame().origin.x, point.y - (*it)->frame().origin.y};
      if ((*it)->hitTest(local, nullptr)) target = *it;
    }
    // When no window's hit test found a view, the key window takes the sequence. The result is
    // recorded even when it is null.
    if (!target) target = UIApplication::sharedApplication().keyWindow();
    touchWindow() = target;
  } else {
    // Moved, Ended and Cancelled go to the window recorded at Began, even after the pointer has
    // left it. They go nowhere when there was no Began or that window is gone.
    target = touchWindow().lock();
  }
  if (!target) return;
  CGPoint local{point.x - target->frame().origin.x, point.y - target->frame().origin.y};
  UITouchPhase p = phase == DesktopHost::TouchPhase::Began   ? UITouchPhase::Began
                   : phase == DesktopHost::TouchPhase::Moved ? UITouchPhase::Moved
                   : phase == DesktopHost::TouchPhase::Ended ? UITouchPhase::Ended
                                                             : UITouchPhase::Cancelled;
  target->sendTouch(p, local);
}

void key(DesktopHost::Key k) {
  switch (k) {
    case DesktopHost::Key::Backspace: UIHardwareKeyboard::pressKey(UIHardwareKey::Backspace); break;
    case DesktopHost::Key::Return: UIHardwareKeyboard::pressKey(UIHardwareKey::Return); break;
    case DesktopHost::Key::Tab: UIHardwareKeyboard::pressKey(UIHardwareKey::Tab); break;
    case DesktopHost::Key::ShiftTab: UIHardwareKeyboard::pressKey(UIHardwareKey::ShiftTab); break;
    case DesktopHost::Key::Escape: UIHardwareKeyboard::pressKey(UIHardwareKey::Escape); break;
    case DesktopHost::Key::Delete: UIHardwareKeyboard::pressKey(UIHardwareKey::Delete); break;
    case DesktopHost::Key::Left: UIHardwareKeyboard::pressKey(UIHardwareKey::Left); break;
    case DesktopHost::Key::Right: UIHardwareKeyboard::pressKey(UIHardwareKey::Right); break;
    case DesktopHost::Key::Home: UIHardwareKeyboard::pressKey(UIHardwareKey::Home); break;
    case DesktopHost::Key::End: UIHardwareKeyboard::pressKey(UIHardwareKey::End); break;
    case DesktopHost::Key::Up: UIHardwareKeyboard::pressKey(UIHardwareKey::Up); break;
    case DesktopHost::Key::Down: UIHardwareKeyboard::pressKey(UIHardwareKey::Down); break;
    // Every enumerator of DesktopHost::Key has a case above, so only values outside the enum reach
    // here, and they are ignored.
    default: break;
  }
}

// The wheel scrolls the innermost scroll view under the pointer that can move that way; a paging
// one turns one page per notch. The turn (dx, dy on the screen) is taken in each scroll view's
// own directions, so one that stands turned on the screen scrolls the way it is seen.
bool scrollUnder(CGPoint point, double screenDx, double screenDy) {
  auto windows = visibleWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    CGPoint local{point.x - (*it)->frame().origin.x, point.y - (*it)->frame().origin.y};
    auto hit = (*it)->hitTest(local, nullptr);
    if (!hit) continue;
    // The walk starts at the hit view and climbs through its superviews, so the innermost scroll
    // view gets the first chance.
    for (auto v = hit; v; v = v->superview()) {
      auto scroll = std::dynamic_pointer_cast<UIScrollView>(v);
      if (!scroll || !scroll->scrollEnabled) continue;
      CGPoint from = scroll->convertPointFromView(local, *it);
      // Both ends of the screen step are converted into the scroll view's own coordinates. In a
      // view turned a quarter over, a screen step of (0, 40) becomes (±40, 0) and counts as
      // horizontal.
      CGPoint to = scroll->convertPointFromView(CGPointMake(local.x + screenDx, local.y + screenDy), *it);
      double dx = to.x - from.x, dy = to.y - from.y;
      // Only the larger component scrolls. A tie counts as vertical.
      bool horizontal = std::fabs(dx) > std::fabs(dy);
      if (horizontal ? !scroll->canScrollHorizontally() : !scroll->canScrollVertically()) continue;
      CGPoint offset = scroll->contentOffset();
      CGPoint lo = scroll->minimumContentOffset(), hi = scroll->maximumContentOffset();
      CGSize page = scroll->bounds().size;
      if (horizontal) {
        // A paging view moves one whole page in the sign of the turn and is then snapped to a page
        // multiple. With a width of 375, an offset of 380 and dx of -3: 380 - 375 = 5,
        // round(5/375) = 0, so the offset becomes 0.
        double step = scroll->pagingEnabled && page.width > 0 ? std::copysign(page.width, dx) : dx;
        double x = offset.x + step;
        if (scroll->pagingEnabled && page.width > 0) x = std::round(x / page.width) * page.width;
        // The upper bound is max(lo, hi), so content smaller than the view (hi < lo) still meets
        // clamp's requirement and is pinned at lo.
        offset.x = std::clamp(x, lo.x, std::max(lo.x, hi.x));
      } else {
        double step = scroll->pagingEnabled && page.height > 0 ? std::copysign(page.height, dy) : dy;
        double y = offset.y + step;
        if (scroll->pagingEnabled && page.height > 0) y = std::round(y / page.height) * page.height;
        offset.y = std::clamp(y, lo.y, std::max(lo.y, hi.y));
      }
      if (offset == scroll->contentOffset()) continue;  // at its end: let an outer one move
      // The first scroll view that actually moves ends the search, and onWheel learns nothing more
      // of it.
      scroll->setContentOffset(offset);
      return true;
    }
    return false;
  }
  return false;
}

}  // namespace

// The back-to-front order of visibleWindows is the order in which the windows are painted.
void UIKitHostBinding::drawApplication(cairo_t* cr) { ViewRenderer::drawWindows(cr, visibleWindows()); }

void UIKitHostBinding::giveBackAtRest() {
  const std::size_t pictures = UIImage::cacheLimit();
  // Each cache is lowered and then put back to its previous bound within this call, so the bounds
  // are unchanged afterwards and the caches may grow again. The scaled copies go down to
  // kCopiesAtRest (6 MiB), or stay at their budget when it is already smaller.
  UIImage::setCacheLimit(0);
  UIImage::setCacheLimit(pictures);
  const std::size_t copies = ScaledCopies::budget();
  ScaledCopies::setBudget(std::min(copies, kCopiesAtRest));
  ScaledCopies::setBudget(copies);
  // glibc's malloc_trim(0) returns free heap memory to the system, keeping no extra padding.
  malloc_trim(0);
}

void UIKitHostBinding::bind(DesktopHost& host) {
  // None of the lambdas captures anything; each looks up the shared application at the moment it
  // is called.
  host.draw = [](cairo_t* cr) { drawApplication(cr); };
  host.onTouch = [](DesktopHost::TouchPhase phase, CGPoint point) { touch(phase, point); };
  host.onText = [](const std::string& text) { UIHardwareKeyboard::typeText(text); };
  host.onKey = [](DesktopHost::Key k) { key(k); };
  // True as soon as any visible window's layer shows an animation. The host asks this to decide
  // whether to keep drawing frames.
  host.animating = [] {
    for (const auto& w : visibleWindows())
      if (w->layer()->showsAnimation()) return true;
    return false;
  };
  // The app turns a screen to landscape by turning its views and telling the status bar.
  host.orientation = [] {
    switch (UIApplication::sharedApplication().statusBarOrientation) {
      case UIInterfaceOrientationLandscapeRight: return DesktopHost::Orientation::LandscapeRight;
      case UIInterfaceOrientationLandscapeLeft: return DesktopHost::Orientation::LandscapeLeft;
      // Any other status-bar orientation leaves the window upright.
      default: return DesktopHost::Orientation::Portrait;
    }
  };
  host.onRest = [] { giveBackAtRest(); };
  host.onWheel = [](CGPoint point, double dx, double dy) {
    // The default scroll runs unless an installed handler returns true. scrollUnder's own result
    // is discarded.
    if (wheelHandler() && wheelHandler()(point, dx, dy)) return;
    scrollUnder(point, dx, dy);
  };
}

// Passing an empty function brings back the default behaviour.
void UIKitHostBinding::setWheelHandler(WheelHandler handler) { wheelHandler() = std::move(handler); }
