/*
 * The scroll view scrolls by rewriting its bounds origin, and every offset change passes through
 * applyOffset. applyOffset lays out through contentOffsetDidChange first and then tells the
 * delegate. A private pan recogniser reports each finger down and lift and each pan state.
 * handlePan follows the finger, stretching past the edges, and endDrag chooses a resting offset
 * from the release velocity, the paging rules, the subclass and the delegate. Animated scrolling
 * and deceleration are chains of one-frame timers on the main run loop. Each step carries a serial
 * number, so a queued step from a stopped or replaced animation does nothing.
 */
#include "uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "foundation/NSRunLoop.h"
#include "uikit/UIPanGestureRecognizer.h"

namespace {

constexpr double kFrameInterval = 1.0 / 60;
constexpr double kAnimationDuration = 0.3;
// Below this content speed (points per second) a paging drag settles on the nearest page.
constexpr double kPagingFlingSpeed = 250;
// Upper bound on a deceleration, however far and slowly the content travels; kAnimationDuration is
// the lower bound.
constexpr double kMaxDecelerationTime = 2.0;

double easeOut(double t) { return 1 - (1 - t) * (1 - t); }
double easeInOut(double t) { return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }

}  // namespace

// The scroll view's own drag recogniser: it asks the view before it begins, drives the drag,
// and a finger coming down stops a running deceleration.
class UIScrollViewPanGestureRecognizer : public UIPanGestureRecognizer {
 public:
  explicit UIScrollViewPanGestureRecognizer(const std::shared_ptr<UIScrollView>& owner) : owner_(owner) {
    // The action holds the owner weakly, so the recogniser stored in the view's pan_ does not keep
    // the view alive.
    addAction([owner = owner_](const std::shared_ptr<UIGestureRecognizer>& gr) {
      auto sv = owner.lock();
      auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(gr);
      if (sv && pan) sv->handlePan({}, *pan);
    });
  }
  OBJECT_CLASS(UIScrollViewPanGestureRecognizer)

  void touchesBegan(const UITouch& touch) override {
    // The hit view is kept for canBeginWithTranslation. touchDown runs before the base handler, so
    // a running animation stops before the pan starts measuring.
    hitView_ = touch.view;
    if (auto sv = owner_.lock()) sv->touchDown({});
    UIPanGestureRecognizer::touchesBegan(touch);
  }
  // The window resets recognisers when the finger has lifted, whatever they decided.
  void reset() override {
    UIPanGestureRecognizer::reset();
    // This runs on every lift, whether the pan began, failed or never moved, so touchUp can settle
    // content that the touch stopped.
    if (auto sv = owner_.lock()) sv->touchUp({});
  }

 protected:
  bool canBeginWithTranslation(CGPoint t) override {
    auto sv = owner_.lock();
    return sv && sv->shouldBeginDrag({}, t, hitView_.lock());
  }

 private:
  std::weak_ptr<UIScrollView> owner_;
  std::weak_ptr<UIView> hitView_;
};

// Clipping is needed because scrolling moves the bounds origin; without it, content outside the
// visible window would still draw.
UIScrollView::UIScrollView() { setClipsToBounds(true); }
UIScrollView::UIScrollView(CGRect frame) : UIView(frame) { setClipsToBounds(true); }
UIScrollView::~UIScrollView() {
  if (animation_.timer) NSRunLoop::main().cancelTimer(animation_.timer);
}

// Creates the recogniser at most once. Without a shared owner, self() gives nothing and the call
// returns, so the tree hooks and setContentSize retry later.
void UIScrollView::ensurePan() {
  if (pan_) return;
  auto self = this->self();
  if (!self) return;
  pan_ = std::make_shared<UIScrollViewPanGestureRecognizer>(self);
  addGestureRecognizer(pan_);
}

std::shared_ptr<UIPanGestureRecognizer> UIScrollView::panGestureRecognizer() {
  ensurePan();
  return pan_;
}

void UIScrollView::didMoveToSuperview() {
  UIView::didMoveToSuperview();
  ensurePan();
}

void UIScrollView::didMoveToWindow() {
  UIView::didMoveToWindow();
  ensurePan();
}

void UIScrollView::setContentSize(CGSize size) {
  contentSize_ = size;
  // Also here, for subclasses whose tree hooks do not call ours.
  if (!pan_ && !weak_from_this().expired()) ensurePan();
}

void UIScrollView::setAutomaticTopInset(Passkey<UIViewController>, double top) {
  // Example: the app sets top inset 10 with an automatic part of 0. A bar then asks for 64, so
  // delta is 64 and the top inset becomes 74. An offset y that was at or below -10 moves to -74.
  const double delta = top - automaticTopInset_;
  if (delta == 0) return;
  // atTop is measured against the old inset, before it changes.
  const bool atTop = contentOffset().y <= -contentInset_.top;
  automaticTopInset_ = top;
  contentInset_.top += delta;
  if (atTop) setContentOffset({contentOffset().x, -contentInset_.top});
}

CGPoint UIScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Example: content height 1000, bounds height 667, top inset 64, bottom inset 0 gives min y -64
// and max y 333. Content shorter than the bounds gets max equal to min.
CGPoint UIScrollView::maximumContentOffset() const {
  CGSize b = bounds().size;
  CGPoint min = minimumContentOffset();
  return {std::max(min.x, contentSize_.width + contentInset_.right - b.width),
          std::max(min.y, contentSize_.height + contentInset_.bottom - b.height)};
}

CGPoint UIScrollView::clampOffset(CGPoint p) const {
  CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

bool UIScrollView::canScrollHorizontally() const {
  if (!scrollEnabled) return false;
  // The half-point slack keeps rounding from making content that just fits scrollable.
  return alwaysBounceHorizontal ||
         contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width + 0.5;
}

bool UIScrollView::canScrollVertically() const {
  if (!scrollEnabled) return false;
  return alwaysBounceVertical ||
         contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height + 0.5;
}

void UIScrollView::tellDidScroll() {
  if (auto d = delegate()) d->scrollViewDidScroll(self());
}

void UIScrollView::applyOffset(CGPoint offset) {
  CGRect b = bounds();
  // An unchanged offset skips layout and the delegate. This does not stop animations, which is why
  // animation steps call it directly.
  if (b.origin == offset) return;
  b.origin = offset;
  setBounds(b);
  contentOffsetDidChange();
  tellDidScroll();
}

void UIScrollView::setContentOffset(CGPoint offset) {
  stopAnimation();
  applyOffset(offset);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
  if (!animated) {
    setContentOffset(offset);
    return;
  }
  // The running animation stops even when the offset already matches, and in that case no end
  // callback follows.
  stopAnimation();
  if (offset == contentOffset()) return;
  startAnimation(offset, kAnimationDuration, false);
}

void UIScrollView::scrollRectToVisible(CGRect rect, bool animated) {
  // Example: bounds y 100, height 400, and a rect at y 450, height 100. Its bottom, 550, passes
  // 500, so o.y becomes 150. A rect taller than the bounds aligns its top instead.
  CGRect b = bounds();
  CGPoint o = b.origin;
  if (rect.size.width <= b.size.width) {
    if (rect.origin.x < o.x) o.x = rect.origin.x;
    else if (CGRectGetMaxX(rect) > o.x + b.size.width) o.x = CGRectGetMaxX(rect) - b.size.width;
  } else {
    o.x = rect.origin.x;
  }
  if (rect.size.height <= b.size.height) {
    if (rect.origin.y < o.y) o.y = rect.origin.y;
    else if (CGRectGetMaxY(rect) > o.y + b.size.height) o.y = CGRectGetMaxY(rect) - b.size.height;
  } else {
    o.y = rect.origin.y;
  }
  setContentOffset(clampOffset(o), animated);
}

// ---- Animation and deceleration: steps on the run-loop clock.

void UIScrollView::startAnimation(CGPoint to, double duration, bool deceleration) {
  // stopAnimation raises the serial, and the increment below takes the next value, so steps queued
  // by any earlier animation see a mismatch.
  stopAnimation();
  animation_.active = true;
  animation_.from = contentOffset();
  animation_.to = to;
  animation_.start = NSRunLoop::main().now();
  // At least one frame, so a zero duration still finishes on the first step without dividing by
  // zero.
  animation_.duration = std::max(duration, kFrameInterval);
  animation_.easeOut = deceleration;
  decelerating_ = deceleration;
  std::uint64_t serial = ++animation_.serial;
  std::weak_ptr<UIScrollView> weak = self();
  animation_.timer = NSRunLoop::main().addTimer(kFrameInterval, [weak, serial] {
    if (auto sv = weak.lock()) sv->stepAnimation(serial);
  });
}

void UIScrollView::stepAnimation(std::uint64_t serial) {
  // A step from a stopped or replaced animation ends here.
  if (!animation_.active || serial != animation_.serial) return;
  // This step's timer has fired, so zeroing it keeps stopAnimation from cancelling a spent id.
  animation_.timer = 0;
  double t = (NSRunLoop::main().now() - animation_.start) / animation_.duration;
  // The 1e-9 slack absorbs clock rounding, and the last step lands exactly on `to` instead of an
  // interpolated point.
  bool done = t >= 1 - 1e-9;
  double f = done ? 1 : (animation_.easeOut ? easeOut(t) : easeInOut(t));
  CGPoint p{animation_.from.x + (animation_.to.x - animation_.from.x) * f,
            animation_.from.y + (animation_.to.y - animation_.from.y) * f};
  auto keep = self();  // the delegate may drop the last reference
  applyOffset(done ? animation_.to : p);
  if (serial != animation_.serial) return;  // the delegate started something else
  if (!done) {
    std::weak_ptr<UIScrollView> weak = keep;
    animation_.timer = NSRunLoop::main().addTimer(kFrameInterval, [weak, serial] {
      if (auto sv = weak.lock()) sv->stepAnimation(serial);
    });
    return;
  }
  // State is cleared before the delegate hears, so the callback sees a stopped view and may start
  // a new animation.
  bool wasDeceleration = decelerating_;
  animation_.active = false;
  decelerating_ = false;
  if (auto d = delegate()) {
    if (wasDeceleration) d->scrollViewDidEndDecelerating(keep);
    else d->scrollViewDidEndScrollingAnimation(keep);
  }
}

void UIScrollView::stopAnimation() {
  if (animation_.timer) NSRunLoop::main().cancelTimer(animation_.timer);
  animation_.timer = 0;
  animation_.active = false;
  // Raising the serial makes any step already queued return at once.
  ++animation_.serial;
  decelerating_ = false;
}

void UIScrollView::touchDown(Passkey<UIScrollViewPanGestureRecognizer>) {
  tracking_ = true;
  // interrupted_ records that this touch stopped moving content, so touchUp knows it must settle
  // it.
  interrupted_ = animation_.active;
  if (animation_.active) stopAnimation();
}

void UIScrollView::touchUp(Passkey<UIScrollViewPanGestureRecognizer>) {
  tracking_ = false;
  // A touch that became a drag is settled by endDrag; a touch on still content needs nothing.
  if (!interrupted_ || dragging_) return;
  interrupted_ = false;
  // A finger that stopped the content and lifted without dragging: settle where it may rest.
  dragHorizontal_ = canScrollHorizontally();
  dragVertical_ = canScrollVertically();
  dragStartOffset_ = contentOffset();
  // With zero velocity, paging rounds to the nearest page and may move at most one page from here.
  // Without paging, an offset left past an edge is clamped back.
  CGPoint target = pagingEnabled ? pagingTarget(contentOffset(), {0, 0}) : clampOffset(contentOffset());
  if (std::hypot(target.x - contentOffset().x, target.y - contentOffset().y) > 0.5) {
    startAnimation(target, kAnimationDuration, true);
  }
}

// ---- Dragging.

bool UIScrollView::shouldBeginDrag(Passkey<UIScrollViewPanGestureRecognizer>, CGPoint t,
                                   const std::shared_ptr<UIView>& hitView) {
  if (!scrollEnabled || !touchShouldBeginScrolling(hitView)) return false;
  // The drag's direction in this view's space (the view may be rotated).
  CGPoint a = convertPointFromView({0, 0}, nullptr);
  CGPoint b = convertPointFromView(t, nullptr);
  double dx = b.x - a.x, dy = b.y - a.y;
  // A drag with |dx| equal to |dy| counts as vertical.
  bool horizontal = std::fabs(dx) > std::fabs(dy);
  return horizontal ? canScrollHorizontally() : canScrollVertically();
}

CGPoint UIScrollView::rubberBand(CGPoint p) const {
  CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
  auto band = [this](double v, double min, double max) {
    if (!bounces) return std::clamp(v, min, max);
    // Past an edge the content moves half as far as the finger. A pull 40 points above the top
    // gives min - 20.
    if (v < min) return min - (min - v) / 2;
    if (v > max) return max + (v - max) / 2;
    return v;
  };
  return {band(p.x, lo.x, hi.x), band(p.y, lo.y, hi.y)};
}

void UIScrollView::handlePan(Passkey<UIScrollViewPanGestureRecognizer>, UIPanGestureRecognizer& pan) {
  auto self = this->self();
  switch (pan.state()) {
    case UIGestureRecognizerState::Began: {
      stopAnimation();
      interrupted_ = false;
      tracking_ = true;
      dragging_ = true;
      dragStartOffset_ = contentOffset();
      dragHorizontal_ = canScrollHorizontally();
      dragVertical_ = canScrollVertically();
      // The directional lock keeps only the axis with the larger initial translation.
      if (directionalLockEnabled && dragHorizontal_ && dragVertical_) {
        CGPoint t = pan.translationInView(self);
        if (std::fabs(t.x) > std::fabs(t.y)) dragVertical_ = false;
        else dragHorizontal_ = false;
      }
      if (auto d = delegate()) d->scrollViewWillBeginDragging(self);
      // Falling through applies the translation made before the drag began, so the content catches
      // up at once.
      [[fallthrough]];
    }
    case UIGestureRecognizerState::Changed: {
      CGPoint t = pan.translationInView(self);
      // The offset comes from the start offset and the whole translation, not frame-by-frame
      // deltas, so no error builds up.
      CGPoint p = dragStartOffset_;
      if (dragHorizontal_) p.x -= t.x;
      if (dragVertical_) p.y -= t.y;
      applyOffset(rubberBand(p));
      break;
    }
    case UIGestureRecognizerState::Ended: {
      CGPoint v = pan.velocityInView(self);
      endDrag(v);
      break;
    }
    case UIGestureRecognizerState::Cancelled:
    case UIGestureRecognizerState::Failed:
      // Only a drag in progress is settled here; a recogniser that failed before beginning leaves
      // the content alone.
      if (dragging_) endDrag({0, 0});
      tracking_ = false;
      break;
    default:
      break;
  }
}

CGPoint UIScrollView::pagingTarget(CGPoint offset, CGPoint velocity) const {
  CGSize page = bounds().size;
  CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
  auto axis = [](double o, double v, double start, double size, double min, double max) {
    // With zero-size bounds there are no pages, so the offset is left as it is.
    if (size <= 0) return o;
    double pos = o / size;
    // Example with width 320 and start 640: offset 700 gives pos 2.1875. At velocity 0 it rounds
    // to page 2, offset 640. At +400 it goes to page 3, offset 960, and at -400 to page 2.
    double target = v > kPagingFlingSpeed ? std::floor(pos) + 1 : v < -kPagingFlingSpeed ? std::ceil(pos) - 1
                                                                                           : std::round(pos);
    // One drag turns at most one page.
    double startPage = std::round(start / size);
    target = std::clamp(target, startPage - 1, startPage + 1);
    // Rounding up keeps a final partial page reachable. With max 900 and width 320, page 3 is
    // allowed and the last clamp stops the offset at 900.
    double maxPage = std::ceil(max / size - 1e-9);
    target = std::clamp(target, std::floor(min / size), maxPage);
    return std::clamp(target * size, min, max);
  };
  return {dragHorizontal_ ? axis(offset.x, velocity.x, dragStartOffset_.x, page.width, lo.x, hi.x) : offset.x,
          dragVertical_ ? axis(offset.y, velocity.y, dragStartOffset_.y, page.height, lo.y, hi.y) : offset.y};
}

void UIScrollView::endDrag(CGPoint fingerVelocity) {
  auto self = this->self();
  dragging_ = false;
  tracking_ = false;
  CGPoint offset = contentOffset();
  // The content moves against the finger.
  CGPoint velocity{dragHorizontal_ ? -fingerVelocity.x : 0, dragVertical_ ? -fingerVelocity.y : 0};
  CGPoint target;
  if (pagingEnabled) {
    target = pagingTarget(offset, velocity);
  } else {
    // The projection is the glide time in seconds. A rate of 0.998 gives 0.499, so 1000 pt/s
    // travels about 499 points; a rate of 0.99 gives 0.099.
    double projection = decelerationRate / (1 - decelerationRate) / 1000;
    target = clampOffset({offset.x + velocity.x * projection, offset.y + velocity.y * projection});
  }
  target = targetContentOffsetForDrag(target, velocity);
  if (auto d = delegate()) d->scrollViewWillEndDragging(self, velocity, target);
  // Clamping after the subclass and the delegate have adjusted the target keeps either one from
  // leaving the content outside its resting range.
  target = clampOffset(target);
  bool decelerate = std::hypot(target.x - offset.x, target.y - offset.y) > 0.5;
  if (auto d = delegate()) d->scrollViewDidEndDragging(self, decelerate);
  if (!decelerate) {
    // A remaining gap of at most half a point is applied at once, and no end-of-deceleration
    // callback follows.
    if (offset != target) applyOffset(target);
    return;
  }
  if (auto d = delegate()) d->scrollViewWillBeginDecelerating(self);
  double distance = std::hypot(target.x - offset.x, target.y - offset.y);
  double speed = std::hypot(velocity.x, velocity.y);
  // An ease-out starts at twice its mean speed: match the finger's speed where there is one.
  double duration = speed > 1 ? std::clamp(2 * distance / speed, kAnimationDuration, kMaxDecelerationTime)
                              : kAnimationDuration;
  startAnimation(target, duration, true);
}

// ---- Zooming.

void UIScrollView::setZoomScale(double scale) { setZoomScale(scale, false); }

void UIScrollView::setZoomScale(double scale, bool animated) {
  (void)animated;
  auto self = this->self();
  auto d = delegate();
  auto view = d ? d->viewForZoomingInScrollView(self) : nullptr;
  // Clamping between the smaller and larger limit still gives a valid range when minimum and
  // maximum are swapped.
  scale = std::clamp(scale, std::min(minimumZoomScale, maximumZoomScale), std::max(minimumZoomScale, maximumZoomScale));
  if (!view) {
    // With no zooming view, only the number is stored; content size and offset stay as they are.
    zoomScale_ = scale;
    return;
  }
  // An unchanged scale leaves the view where it is (a viewer may centre it at scale 1).
  if (scale == zoomScale_ && view->transform() == CGAffineTransformMakeScale(scale, scale)) return;
  CGSize size = view->bounds().size;
  view->setTransform(CGAffineTransformMakeScale(scale, scale));
  // A centre at half the scaled size puts the scaled view's top-left corner at the content origin.
  view->setCenter({size.width * scale / 2, size.height * scale / 2});
  zoomScale_ = scale;
  contentSize_ = {size.width * scale, size.height * scale};
  // Zooming out shrinks the largest offset, so the current offset is pulled back inside the new
  // range.
  CGPoint o = clampOffset(contentOffset());
  if (o != contentOffset()) applyOffset(o);
  if (d) {
    d->scrollViewDidZoom(self);
    d->scrollViewDidEndZooming(self, view, scale);
  }
}

void UIScrollView::zoomToRect(CGRect rect, bool animated) {
  CGSize b = bounds().size;
  if (rect.size.width <= 0 || rect.size.height <= 0) return;
  // Example: bounds 320 x 480 and a 100 x 100 rect give scale min(3.2, 4.8) = 3.2, before the zoom
  // limits apply.
  double scale = std::min(b.width / rect.size.width, b.height / rect.size.height);
  setZoomScale(scale, animated);
  // The stored scale is read back, because setZoomScale may have clamped it.
  double s = zoomScale_;
  CGPoint o{CGRectGetMidX(rect) * s - b.width / 2, CGRectGetMidY(rect) * s - b.height / 2};
  setContentOffset(clampOffset(o));
}
