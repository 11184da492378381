/*
 * Draws a spinner of twelve rounded spokes around the view's centre, each fainter than the one
 * before it going clockwise from the top. The style picks the default colour and the side: 37
 * points for WhiteLarge and 20 for the others. Setting a style may enlarge the frame to fit that
 * side. startAnimating only sets a flag, shows the view and asks for a redraw. stopAnimating
 * clears the flag and hides the view only when hidesWhenStopped is set. There is no timer here, so
 * the spokes are drawn in one fixed position.
 */
#include "uikit/UIActivityIndicatorView.h"

#include <cairo.h>

#include <cmath>

#include "paint/CairoPaint.h"
#include "uikit/UIColor.h"
#include "uikit/UIGraphics.h"

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style) : UIView(CGRectZero), style_(style) {
  setActivityIndicatorViewStyle(style);
  setUserInteractionEnabled(false);
  // hidesWhenStopped starts true, so a new indicator stays hidden until startAnimating.
  setHidden(hidesWhenStopped);
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle s) {
  style_ = s;
  // This replaces any colour set earlier, so a custom color has to be set after the style.
  color = s == UIActivityIndicatorViewStyle::Gray ? UIColor::grayColor() : UIColor::whiteColor();
  CGRect f = frame();
  CGSize size = sizeThatFits({});
  // If either side is too small, the whole size is replaced. A White indicator with a 10x30 frame
  // becomes 20x20, so its height shrinks.
  if (f.size.width < size.width || f.size.height < size.height) setFrame({f.origin, size});
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize size) const {
  (void)size;
  return style_ == UIActivityIndicatorViewStyle::WhiteLarge ? CGSize{37, 37} : CGSize{20, 20};
}

void UIActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  setNeedsDisplay();
}

void UIActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped) setHidden(true);
  setNeedsDisplay();
}

void UIActivityIndicatorView::drawRect(CGRect rect) {
  (void)rect;
  // With hidesWhenStopped false, a stopped spinner is still drawn, just as an animating one is.
  if (!isAnimating() && hidesWhenStopped) return;
  cairo_t* cr = UIGraphicsGetCurrentContext();
  CGRect b = bounds();
  auto colour = color;
  // A colour set to null falls back to the style's default.
  if (!colour)
    colour = activityIndicatorViewStyle() == UIActivityIndicatorViewStyle::Gray ? UIColor::grayColor() : UIColor::whiteColor();
  double large = activityIndicatorViewStyle() == UIActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
  double radius = large / 2;
  double cx = CGRectGetMidX(b), cy = CGRectGetMidY(b);
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The stroke is a tenth of the side: 2 points for 20, 3.7 for 37.
  cairo_set_line_width(cr, large / 10);
  for (int i = 0; i < 12; ++i) {
    // Spoke 0 points straight up, since y grows downward, and each spoke is 30 degrees further
    // clockwise.
    double angle = i * M_PI / 6 - M_PI / 2;
    // Opacity runs from 1.0 for spoke 0 down to 0.25 + 0.75/12 = 0.3125 for spoke 11.
    CairoPaint::setSource(cr, colour, 0.25 + 0.75 * (12 - i) / 12.0);
    // Each spoke runs from half the radius out to the full radius, so from 5 to 10 points from the
    // centre at side 20.
    cairo_move_to(cr, cx + std::cos(angle) * radius * 0.5, cy + std::sin(angle) * radius * 0.5);
    cairo_line_to(cr, cx + std::cos(angle) * radius, cy + std::sin(angle) * radius);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}
