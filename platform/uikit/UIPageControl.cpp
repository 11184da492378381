/*
 * Keeps a page count and a current page that is always clamped into range, draws one dot per page,
 * and turns a released tap on either half of the control into a one-page step.
 */
#include "uikit/UIPageControl.h"

#include <cairo.h>

#include <algorithm>

#include "paint/CairoPaint.h"
#include "uikit/UIColor.h"
#include "uikit/UIGraphics.h"

void UIPageControl::setNumberOfPages(int n) {
  // Negative counts become 0, and the current page is re-clamped, e.g. page 4 with 3 pages becomes
  // 2.
  pages_ = std::max(0, n);
  setCurrentPage(current_);
}

void UIPageControl::setCurrentPage(int p) {
  current_ = pages_ > 0 ? std::clamp(p, 0, pages_ - 1) : 0;
  setNeedsDisplay();
}

// Each dot takes 16 points, minus the 9-point gap after the last one, e.g. 3 pages need 39 by 37.
CGSize UIPageControl::sizeForNumberOfPages(int n) const { return {n > 0 ? n * 16.0 - 9 : 0, 37}; }

std::string UIPageControl::visibleText() const {
  return pages_ > 0 ? std::to_string(current_ + 1) + "/" + std::to_string(pages_) : std::string();
}

void UIPageControl::endTrackingWithTouch(UITouch& touch) {
  // A single page has nowhere to move, and a release outside the control does nothing.
  if (!touchIsInside(touch) || pages_ <= 1) return;
  auto self = std::static_pointer_cast<UIView>(shared_from_this());
  double x = touch.locationInView(self).x;
  int before = current_;
  setCurrentPage(x < bounds().size.width / 2 ? current_ - 1 : current_ + 1);
  // ValueChanged is sent only when the page really moved, so a tap past either end sends nothing.
  if (current_ != before) sendActionsForControlEvents(UIControlEventValueChanged);
}

void UIPageControl::drawRect(CGRect rect) {
  (void)rect;
  int n = numberOfPages();
  if (n <= 0 || (n == 1 && hidesForSinglePage)) return;
  cairo_t* cr = UIGraphicsGetCurrentContext();
  CGRect b = bounds();
  CGSize needed = sizeForNumberOfPages(n);
  double step = needed.width / n;
  double d = 7;
  // The 7-point dots sit centred in equal steps, and the whole row is centred in the bounds.
  double x0 = CGRectGetMidX(b) - needed.width / 2 + (step - d) / 2;
  double y = CGRectGetMidY(b) - d / 2;
  for (int i = 0; i < n; ++i) {
    auto colour = i == currentPage()
                      ? (currentPageIndicatorTintColor ? currentPageIndicatorTintColor : UIColor::whiteColor())
                      : (pageIndicatorTintColor ? pageIndicatorTintColor : UIColor::colorWithRed(1, 1, 1, 0.35));
    CairoPaint::fillRect(cr, CGRectMake(x0 + i * step, y, d, d), colour, d / 2);
  }
}
