/*
 * Lays out a paging carousel on an inner scroll view that is one page in size, centred in the
 * carousel and not clipping, so neighbouring pages show beside it. pages_ holds one entry per page
 * index; only entries in the range the carousel shows hold views, and views leaving that range go
 * to reusable_ for the data source to dequeue. reloadData must run before any page appears.
 * Afterwards, every scroll and every layout pass calls layoutPages, which fills the shown range
 * and scales and fades each page by its distance from the offset.
 */
#include "pagedflow/PagedFlowView.h"

#include <algorithm>
#include <cmath>

#include "uikit/UIColor.h"
#include "uikit/UIPageControl.h"
#include "uikit/UIScrollView.h"

namespace {

// A single handler shared by every carousel, replaced as a whole by setSettleHandler.
PagedFlowView::SettleHandler& settleHandler() {
  static PagedFlowView::SettleHandler handler;
  return handler;
}

// The carousel's scroll view shows the side pages outside its own frame.
class PagedFlowScrollView : public UIScrollView {
 public:
  using UIScrollView::UIScrollView;
  OBJECT_CLASS(PagedFlowScrollView)
};

}  // namespace

void PagedFlowView::setSettleHandler(SettleHandler handler) { settleHandler() = std::move(handler); }

void PagedFlowView::ensureScrollView() {
  if (scrollView_) return;
  scrollView_ = std::make_shared<PagedFlowScrollView>(CGRectZero);
  scrollView_->pagingEnabled = true;
  // Without clipping, the side pages that lie outside the scroll view's one-page frame stay
  // visible.
  scrollView_->setClipsToBounds(false);
  scrollView_->showsHorizontalScrollIndicator = false;
  scrollView_->showsVerticalScrollIndicator = false;
  scrollView_->setBackgroundColor(UIColor::clearColor());
  // The carousel is its own scroll delegate, so each scroll reaches layoutPages through
  // scrollViewDidScroll.
  scrollView_->setDelegate(self());
  addSubview(scrollView_);
}

double PagedFlowView::pageLength() const {
  return orientation == PagedFlowViewOrientation::Horizontal ? pageSize_.width : pageSize_.height;
}

double PagedFlowView::offsetAlong() const {
  if (!scrollView_) return 0;
  CGPoint o = scrollView_->contentOffset();
  return orientation == PagedFlowViewOrientation::Horizontal ? o.x : o.y;
}

// Pages sit end to end along the axis: with 200 by 300 pages in a horizontal carousel, index 2 is
// (400, 0, 200, 300).
CGRect PagedFlowView::pageRect(long index) const {
  auto i = static_cast<double>(index);
  return orientation == PagedFlowViewOrientation::Horizontal ? CGRectMake(i * pageSize_.width, 0, pageSize_.width, pageSize_.height)
                                                             : CGRectMake(0, i * pageSize_.height, pageSize_.width, pageSize_.height);
}

// Paging turns by the scroll view's own size, and here that size is one page, so a swipe moves one
// page. For example, bounds 320 wide with pages 200 wide put the scroll view at x 60, and 5 pages
// make the content 1000 wide.
void PagedFlowView::placeScrollView() {
  CGRect b = bounds();
  scrollView_->setFrame(CGRectMake((b.size.width - pageSize_.width) / 2, (b.size.height - pageSize_.height) / 2,
                                   pageSize_.width, pageSize_.height));
  auto n = static_cast<double>(pageCount_);
  scrollView_->setContentSize(orientation == PagedFlowViewOrientation::Horizontal ? CGSize{pageSize_.width * n, pageSize_.height}
                                                                                   : CGSize{pageSize_.width, pageSize_.height * n});
}

void PagedFlowView::reloadData() {
  ensureScrollView();
  // Old page views and the reuse pool are dropped, so views from before the reload are never
  // dequeued again.
  for (auto& page : pages_)
    if (page) page->removeFromSuperview();
  pages_.clear();
  reusable_.clear();
  auto self = this->self();
  auto ds = dataSource();
  // A negative count counts as 0; with no data source the count is 0 and the size is zero.
  pageCount_ = ds ? std::max(0L, ds->numberOfPagesInFlowView(self)) : 0;
  pageSize_ = ds ? ds->sizeForPageInFlowView(self) : CGSizeZero;
  pages_.assign(static_cast<std::size_t>(pageCount_), nullptr);
  // The current page survives a reload only while it is still in range; otherwise it becomes 0
  // without telling the delegate.
  if (currentPage_ >= pageCount_) currentPage_ = 0;
  placeScrollView();
  CGRect r = pageRect(currentPage_);
  scrollView_->setContentOffset(r.origin);
  if (auto pc = pageControl.lock()) {
    pc->setNumberOfPages(static_cast<int>(pageCount_));
    pc->setCurrentPage(static_cast<int>(currentPage_));
  }
  layoutPages();
}

std::shared_ptr<UIView> PagedFlowView::dequeueReusableCell() {
  // The pool is used last in, first out.
  if (reusable_.empty()) return nullptr;
  auto v = reusable_.back();
  reusable_.pop_back();
  return v;
}

std::shared_ptr<UIView> PagedFlowView::pageViewAtIndex(long index) const {
  if (index < 0 || index >= static_cast<long>(pages_.size())) return nullptr;
  return pages_[static_cast<std::size_t>(index)];
}

void PagedFlowView::layoutPages() {
  double len = pageLength();
  // Also guards the divisions by len below.
  if (!scrollView_ || pageCount_ == 0 || len <= 0) return;
  // What the carousel shows, in the scroll view's content space.
  CGRect visible = scrollView_->convertRectFromView(bounds(), self());
  bool horizontal = orientation == PagedFlowViewOrientation::Horizontal;
  double from = horizontal ? visible.origin.x : visible.origin.y;
  double to = from + (horizontal ? visible.size.width : visible.size.height);
  long first = std::max(0L, static_cast<long>(std::floor(from / len)));
  long last = std::min(pageCount_ - 1, static_cast<long>(std::ceil(to / len)) - 1);
  for (long i = 0; i < pageCount_; ++i) {
    auto& page = pages_[static_cast<std::size_t>(i)];
    if ((i < first || i > last) && page) {
      page->removeFromSuperview();
      reusable_.push_back(page);
      page = nullptr;
    }
  }
  auto self = this->self();
  auto ds = dataSource();
  double offset = offsetAlong();
  for (long i = first; i <= last; ++i) {
    auto& page = pages_[static_cast<std::size_t>(i)];
    // The data source is asked only for empty slots; a null answer leaves the slot empty, and it
    // is asked again at the next layout.
    if (!page && ds) {
      page = ds->flowView_cellForPageAtIndex(self, i);
      if (!page) continue;
      // A page view handed out again for another index moves there.
      for (auto& other : pages_)
        if (&other != &page && other == page) other = nullptr;
      std::erase(reusable_, page);
      scrollView_->addSubview(page);
    }
    if (!page) continue;
    // Distance is counted in pages and capped at 1. With len 200 and offset 500, page 2 is 0.5
    // away, so a minimumPageScale of 0.8 gives a scale of 0.9; page 4 is 1 away and gets 0.8.
    double distance = std::min(1.0, std::fabs(static_cast<double>(i) * len - offset) / len);
    double scale = 1 - (1 - minimumPageScale) * distance;
    double alpha = 1 - (1 - minimumPageAlpha) * distance;
    // The frame is set while the transform is the identity, so it is the unscaled page rectangle
    // before the scale is applied.
    page->setTransform(CGAffineTransformIdentity);
    page->setFrame(pageRect(i));
    page->setTransform(CGAffineTransformMakeScale(scale, scale));
    page->setAlpha(alpha);
  }
}

void PagedFlowView::scrollToPage(long page, bool animated) {
  if (page < 0 || page >= pageCount_ || !scrollView_) return;
  scrollView_->setContentOffset(pageRect(page).origin, animated);
  // The page control is updated on every call, but the delegate hears only of a change.
  if (auto pc = pageControl.lock()) pc->setCurrentPage(static_cast<int>(page));
  if (page != currentPage_) {
    currentPage_ = page;
    if (auto d = delegate()) d->flowView_didScrollToPage(self(), page);
  }
  layoutPages();
}

void PagedFlowView::layoutSubviews() {
  UIView::layoutSubviews();
  if (!scrollView_) return;
  // This re-centres the scroll view after the bounds change and relays the pages against the new
  // range.
  placeScrollView();
  layoutPages();
}

std::shared_ptr<UIView> PagedFlowView::hitTest(CGPoint p, UIEvent* event) {
  if (!scrollView_) return UIView::hitTest(p, event);
  if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01 || !pointInside(p, event)) return nullptr;
  // Views laid over the carousel come first, then the pages (side pages lie outside the scroll
  // view's own frame), then the scroll view itself so a drag anywhere turns pages.
  auto subs = subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    // Only views stacked above the scroll view are tried first; views beneath it never receive a
    // hit here.
    if (*it == scrollView_) break;
    if (auto hit = (*it)->hitTest((*it)->layer()->convertFromSuperlayer(p), event)) return hit;
  }
  // With the scroll view hidden or disabled, the default hit test of the carousel decides.
  if (scrollView_->isHidden() || !scrollView_->isUserInteractionEnabled()) return UIView::hitTest(p, event);
  CGPoint q = scrollView_->convertPointFromView(p, self());
  auto pages = scrollView_->subviews();
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
    if (auto hit = (*it)->hitTest((*it)->layer()->convertFromSuperlayer(q), event)) return hit;
  }
  // Any point in the carousel that misses a page goes to the scroll view, so a drag there still
  // turns pages.
  return scrollView_;
}

void PagedFlowView::scrollViewDidScroll(const std::shared_ptr<UIScrollView>& scrollView) {
  (void)scrollView;
  layoutPages();
}

void PagedFlowView::scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scrollView) {
  (void)scrollView;
  double len = pageLength();
  if (len <= 0) return;
  // The small epsilon absorbs rounding in the offset: 399.9999999 over 200 would otherwise floor
  // to page 1 instead of 2. The clamp keeps the result within the pages, and gives 0 when there
  // are none.
  long page = static_cast<long>(std::floor(offsetAlong() / len + 1e-6));
  page = std::clamp(page, 0L, std::max(0L, pageCount_ - 1));
  auto keep = self();
  if (auto pc = pageControl.lock()) pc->setCurrentPage(static_cast<int>(page));
  if (page != currentPage_) {
    currentPage_ = page;
    if (auto d = delegate()) d->flowView_didScrollToPage(keep, page);
  } else {
    currentPage_ = page;
  }
  // The handler runs after every deceleration, whether or not the page changed, and it is skipped
  // when none is set.
  if (auto& handler = settleHandler()) handler(*keep, page);
}
