#pragma once
// A view whose bounds origin is the content offset: the content (its subviews) moves under a
// fixed frame. It drives itself with its own pan recogniser, which only begins when the drag
// goes along an axis the view can scroll (content larger than the bounds, or always-bounce),
// so a drag across a vertical list goes on to an outer scroll view or an ancestor's swipe.
// Lifting the finger with speed decelerates; with paging the view ends on a page boundary, at
// most one page from where the drag began. Deceleration and animated scrolling are steps on
// the run-loop clock (virtual in tests).
#include <cstdint>
#include <memory>

#include "foundation/Passkey.h"
#include "uikit/UIScrollViewDelegate.h"
#include "uikit/UIView.h"

class UIPanGestureRecognizer;
class UIScrollViewPanGestureRecognizer;
class UIViewController;

using UIScrollViewDecelerationRate = double;
inline constexpr UIScrollViewDecelerationRate UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr UIScrollViewDecelerationRate UIScrollViewDecelerationRateFast = 0.99;

enum class UIScrollViewIndicatorStyle { Default, Black, White };

class UIScrollView : public UIView {
 public:
  UIScrollView();
  explicit UIScrollView(CGRect frame);
  ~UIScrollView() override;
  OBJECT_CLASS(UIScrollView)

  std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& d) { delegate_ = d; }

  CGSize contentSize() const { return contentSize_; }
  virtual void setContentSize(CGSize size);
  CGPoint contentOffset() const { return bounds().origin; }
  // Sets the offset at once (scrollViewDidScroll), stopping any animation or deceleration.
  void setContentOffset(CGPoint offset);
  // Animated: 0.3 s of steps, each telling scrollViewDidScroll, then
  // scrollViewDidEndScrollingAnimation. An offset equal to the current one does nothing.
  void setContentOffset(CGPoint offset, bool animated);
  UIEdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(UIEdgeInsets insets) { contentInset_ = insets; }
  UIEdgeInsets scrollIndicatorInsets;
  // The part of the top inset that a controller adds for a bar over the view
  // (automaticallyAdjustsScrollViewInsets): a change moves the top inset by the difference, so
  // an inset the app set stays under it, and content resting at the top stays at the top.
  void setAutomaticTopInset(Passkey<UIViewController>, double top);
  double automaticTopInset() const { return automaticTopInset_; }
  // Scrolls the least distance that shows the rectangle (content coordinates).
  void scrollRectToVisible(CGRect rect, bool animated);

  // The offsets the content may rest at.
  CGPoint minimumContentOffset() const;
  CGPoint maximumContentOffset() const;

  bool scrollEnabled = true;
  bool pagingEnabled = false;
  bool bounces = true;
  bool alwaysBounceVertical = false;
  bool alwaysBounceHorizontal = false;
  bool directionalLockEnabled = false;
  bool showsHorizontalScrollIndicator = true;
  bool showsVerticalScrollIndicator = true;
  bool scrollsToTop = true;
  bool delaysContentTouches = true;
  bool canCancelContentTouches = true;
  UIScrollViewIndicatorStyle indicatorStyle = UIScrollViewIndicatorStyle::Default;
  UIScrollViewDecelerationRate decelerationRate = UIScrollViewDecelerationRateNormal;

  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  bool isZooming() const { return zooming_; }
  bool isScrollAnimating() const { return animation_.active && !decelerating_; }
  // Whether a drag along the axis may move the content.
  bool canScrollHorizontally() const;
  bool canScrollVertically() const;

  // Zooming: the delegate names the view that scales.
  double minimumZoomScale = 1;
  double maximumZoomScale = 1;
  bool bouncesZoom = true;
  double zoomScale() const { return zoomScale_; }
  // Clamped to min...max; the zooming view is scaled and placed at the content's origin, the
  // content size follows it, and scrollViewDidZoom is told. The same scale again does nothing.
  void setZoomScale(double scale);
  void setZoomScale(double scale, bool animated);
  // Zooms so the rectangle (in the zooming view's own coordinates) fills the bounds, as far as
  // the scale limits allow, and centres it.
  void zoomToRect(CGRect rect, bool animated);

  std::shared_ptr<UIPanGestureRecognizer> panGestureRecognizer();

  void didMoveToSuperview() override;
  void didMoveToWindow() override;

  // ---- Called by the view's own pan recogniser alone.
  void handlePan(Passkey<UIScrollViewPanGestureRecognizer>, UIPanGestureRecognizer& pan);
  // Asked when a drag leaves the hysteresis circle.
  bool shouldBeginDrag(Passkey<UIScrollViewPanGestureRecognizer>, CGPoint windowTranslation,
                       const std::shared_ptr<UIView>& hitView);
  // A finger came down: deceleration and animations stop where they are.
  void touchDown(Passkey<UIScrollViewPanGestureRecognizer>);
  // The finger lifted (after a drag or not).
  void touchUp(Passkey<UIScrollViewPanGestureRecognizer>);

 protected:
  // After every change of the offset (before the delegate hears of it): tables and collections
  // lay out the cells that came into view here.
  virtual void contentOffsetDidChange() {}
  // Whether a drag that starts on `view` may scroll (a table's reorder handle says no).
  virtual bool touchShouldBeginScrolling(const std::shared_ptr<UIView>& view) {
    (void)view;
    return true;
  }
  // Where a drag released with `velocity` (content points per second) should come to rest;
  // the default is the paging or free-deceleration target. Collection layouts adjust it.
  virtual CGPoint targetContentOffsetForDrag(CGPoint proposed, CGPoint velocity) {
    (void)velocity;
    return proposed;
  }
  void tellDidScroll();

 private:
  struct Animation {
    bool active = false;
    CGPoint from{};
    CGPoint to{};
    double start = 0;
    double duration = 0;
    bool easeOut = true;
    std::uint64_t timer = 0;
    std::uint64_t serial = 0;
  };
  void ensurePan();
  void applyOffset(CGPoint offset);
  void startAnimation(CGPoint to, double duration, bool deceleration);
  void stepAnimation(std::uint64_t serial);
  void stopAnimation();
  CGPoint clampOffset(CGPoint p) const;
  CGPoint rubberBand(CGPoint p) const;
  CGPoint pagingTarget(CGPoint offset, CGPoint velocity) const;
  void endDrag(CGPoint fingerVelocity);

  std::weak_ptr<UIScrollViewDelegate> delegate_;
  std::shared_ptr<UIPanGestureRecognizer> pan_;
  CGSize contentSize_{};
  UIEdgeInsets contentInset_{};
  double automaticTopInset_ = 0;
  CGPoint dragStartOffset_{};
  bool tracking_ = false;
  bool dragging_ = false;
  bool decelerating_ = false;
  bool zooming_ = false;
  bool interrupted_ = false;
  bool dragHorizontal_ = false;
  bool dragVertical_ = false;
  double zoomScale_ = 1;
  Animation animation_;
};
