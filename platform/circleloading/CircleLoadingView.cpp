/*
 * Builds a translucent rounded square with a ring spinner and an optional title, and finds, adds
 * and removes it among a view's subviews. showInView clears out any earlier loading view, centres
 * a new kSize square in the view's bounds, attaches the label and adds the square as the last
 * subview. hideInView removes the topmost one found and clears its animating flag. drawRect paints
 * a faint full ring and a brighter arc, raised when there is a title so the label fits below it.
 */
#include "circleloading/CircleLoadingView.h"

#include <cairo.h>

#include <cmath>

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIGraphics.h"
#include "uikit/UILabel.h"

CircleLoadingView::CircleLoadingView(CGRect frame) : UIView(frame) {
  setBackgroundColor(UIColor::colorWithWhite(0, 0.6));
  layer()->setCornerRadius(10);
  setUserInteractionEnabled(false);
  // The label runs along the bottom of the square: with kSize 80 it spans y 58 to 74. It becomes a
  // subview only in showInView.
  label_ = UILabel::create(CGRectMake(0, kSize - 22, kSize, 16));
  label_->setFont(UIFont::systemFontOfSize(12));
  label_->setTextColor(UIColor::whiteColor());
  label_->setTextAlignment(NSTextAlignment::Center);
}

std::string CircleLoadingView::title() const { return label_->text(); }

std::shared_ptr<CircleLoadingView> CircleLoadingView::loadingViewInView(const std::shared_ptr<UIView>& view) {
  if (!view) return nullptr;
  auto subs = view->subviews();
  // Walks from the last subview back, so the topmost loading view is the one returned when there
  // are several.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (auto lv = std::dynamic_pointer_cast<CircleLoadingView>(*it)) return lv;
  return nullptr;
}

std::shared_ptr<CircleLoadingView> CircleLoadingView::showInView(const std::shared_ptr<UIView>& view, const std::string& title,
                                                                 bool animated) {
  (void)animated;
  if (!view) return nullptr;
  while (auto old = loadingViewInView(view)) old->removeFromSuperview();
  CGRect b = view->bounds();
  auto lv = std::make_shared<CircleLoadingView>(
      CGRectMake(b.origin.x + (b.size.width - kSize) / 2, b.origin.y + (b.size.height - kSize) / 2, kSize, kSize));
  lv->addSubview(lv->label_);
  lv->label_->setText(title);
  view->addSubview(lv);
  return lv;
}

bool CircleLoadingView::hideInView(const std::shared_ptr<UIView>& view, bool animated) {
  (void)animated;
  auto lv = loadingViewInView(view);
  if (!lv) return false;
  lv->animating_ = false;
  lv->removeFromSuperview();
  return true;
}

void CircleLoadingView::drawRect(CGRect rect) {
  (void)rect;
  cairo_t* cr = UIGraphicsGetCurrentContext();
  if (!cr) return;
  // With a title the centre moves up 8 points, from y 40 to 32, so the ring of radius 18 and half
  // its 4-point line ends at y 52, above the label at 58.
  double cx = kSize / 2, cy = title().empty() ? kSize / 2 : kSize / 2 - 8, r = 18;
  cairo_save(cr);
  cairo_set_line_width(cr, 4);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  // In cairo's y-down space this arc runs clockwise from the top at -90 degrees to 60 degrees, a
  // 150-degree sweep.
  cairo_arc(cr, cx, cy, r, -M_PI / 2, M_PI / 3);
  cairo_stroke(cr);
  cairo_restore(cr);
}
