#pragma once
// What a scroll view tells its delegate. Every method is optional. Tables and collections
// extend this protocol (virtually, so a screen that serves several of them has one copy).
#include <memory>

#include "quartz/CGGeometry.h"

class UIScrollView;
class UIView;

class UIScrollViewDelegate {
 public:
  virtual ~UIScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(const std::shared_ptr<UIScrollView>& scrollView) { (void)scrollView; }
  virtual void scrollViewWillBeginDragging(const std::shared_ptr<UIScrollView>& scrollView) { (void)scrollView; }
  // velocity: of the content, in points per second; the target may be changed.
  virtual void scrollViewWillEndDragging(const std::shared_ptr<UIScrollView>& scrollView, CGPoint velocity,
                                         CGPoint& targetContentOffset) {
    (void)scrollView, (void)velocity, (void)targetContentOffset;
  }
  virtual void scrollViewDidEndDragging(const std::shared_ptr<UIScrollView>& scrollView, bool willDecelerate) {
    (void)scrollView, (void)willDecelerate;
  }
  virtual void scrollViewWillBeginDecelerating(const std::shared_ptr<UIScrollView>& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndScrollingAnimation(const std::shared_ptr<UIScrollView>& scrollView) { (void)scrollView; }
  virtual std::shared_ptr<UIView> viewForZoomingInScrollView(const std::shared_ptr<UIScrollView>& scrollView) {
    (void)scrollView;
    return nullptr;
  }
  virtual void scrollViewDidZoom(const std::shared_ptr<UIScrollView>& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndZooming(const std::shared_ptr<UIScrollView>& scrollView,
                                       const std::shared_ptr<UIView>& view, double scale) {
    (void)scrollView, (void)view, (void)scale;
  }
};
