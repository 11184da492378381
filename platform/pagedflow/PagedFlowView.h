#pragma once
// A paging carousel: pages of one size in a row (or a column), the current one in the middle and
// its neighbours showing at the sides, smaller and fainter with their distance from the middle
// (down to minimumPageScale and minimumPageAlpha one page away). A drag or fling anywhere on the
// carousel turns at most one page. Only the pages on screen have views; the others wait for
// dequeueReusableCell. When a swipe has finished decelerating the current page becomes
// floor(offset / page size); the page control gets it, the delegate hears of it only when it
// changed, and the settle handler runs in any case (a drag that ends without deceleration
// settles nothing).
#include <functional>
#include <memory>
#include <vector>

#include "pagedflow/PagedFlowViewDataSource.h"
#include "pagedflow/PagedFlowViewDelegate.h"
#include "uikit/UIScrollViewDelegate.h"
#include "uikit/UIView.h"

class UIScrollView;
class UIPageControl;

enum class PagedFlowViewOrientation { Horizontal = 0, Vertical = 1 };

class PagedFlowView : public UIView, public UIScrollViewDelegate {
 public:
  using UIView::UIView;
  OBJECT_CLASS(PagedFlowView)

  std::shared_ptr<PagedFlowViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<PagedFlowViewDataSource>& ds) { dataSource_ = ds; }
  std::shared_ptr<PagedFlowViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<PagedFlowViewDelegate>& d) { delegate_ = d; }

  double minimumPageAlpha = 1;
  double minimumPageScale = 1;
  PagedFlowViewOrientation orientation = PagedFlowViewOrientation::Horizontal;
  // Told the current page at the end of each deceleration and by scrollToPage.
  std::weak_ptr<UIPageControl> pageControl;

  // Asks the data source again for the count, the size and the pages on screen.
  void reloadData();
  // A page view that went off screen, or null.
  std::shared_ptr<UIView> dequeueReusableCell();
  // Ignored unless 0 <= page < the page count.
  void scrollToPage(long page, bool animated = false);
  long currentPageIndex() const { return currentPage_; }
  long numberOfPages() const { return pageCount_; }
  CGSize pageSize() const { return pageSize_; }
  // The view of a page on screen, or null.
  std::shared_ptr<UIView> pageViewAtIndex(long index) const;
  std::shared_ptr<UIScrollView> scrollView() const { return scrollView_; }

  // Run after every deceleration of every carousel, with the page it settled on (the app plays
  // its page sound here).
  using SettleHandler = std::function<void(PagedFlowView& flowView, long page)>;
  static void setSettleHandler(SettleHandler handler);

  void layoutSubviews() override;
  std::shared_ptr<UIView> hitTest(CGPoint p, UIEvent* event) override;

  void scrollViewDidScroll(const std::shared_ptr<UIScrollView>& scrollView) override;
  void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scrollView) override;

 private:
  void ensureScrollView();
  void placeScrollView();
  void layoutPages();
  CGRect pageRect(long index) const;
  double pageLength() const;
  double offsetAlong() const;

  std::weak_ptr<PagedFlowViewDataSource> dataSource_;
  std::weak_ptr<PagedFlowViewDelegate> delegate_;
  std::shared_ptr<UIScrollView> scrollView_;
  std::vector<std::shared_ptr<UIView>> pages_;
  std::vector<std::shared_ptr<UIView>> reusable_;
  long pageCount_ = 0;
  long currentPage_ = 0;
  CGSize pageSize_{};
};
