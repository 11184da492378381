#include "paint/CairoPaint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "paint/ScaledCopies.h"

bool CairoPaint::setSource(cairo_t* cr, const Paint& color, double alpha) {
  if (!color) return false;
  if (const auto& image = color->pattern) {
    if (!image->surface) return false;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image->surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // The pattern repeats every image width in points, whatever its pixels a point.
    cairo_matrix_t toPixels;
    cairo_matrix_init_scale(&toPixels, image->scale, image->scale);
    cairo_pattern_set_matrix(pattern, &toPixels);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return true;
  }
  cairo_set_source_rgba(cr, color->red, color->green, color->blue, color->alpha * alpha);
  return true;
}

void CairoPaint::roundedRectPath(cairo_t* cr, CGRect rect, double radius) {
  rect = CGRectStandardize(rect);
  double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
  double r = std::min(radius, std::min(w, h) / 2);
  if (r <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void CairoPaint::fillRect(cairo_t* cr, CGRect rect, const Paint& color, double radius) {
  if (!color || color->isClear()) return;
  cairo_save(cr);
  if (setSource(cr, color)) {
    roundedRectPath(cr, rect, radius);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void CairoPaint::strokeInside(cairo_t* cr, CGRect rect, double width, const Paint& color, double radius) {
  if (width <= 0 || !color || color->isClear()) return;
  cairo_save(cr);
  if (setSource(cr, color)) {
    CGRect inner = CGRectInset(rect, width / 2, width / 2);
    roundedRectPath(cr, inner, std::max(0.0, radius - width / 2));
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

CGRect CairoPaint::placedRect(CGSize size, CGRect rect, ImagePlacement placement) {
  rect = CGRectStandardize(rect);
  const double w = size.width, h = size.height;
  const double rx = rect.origin.x, ry = rect.origin.y, rw = rect.size.width, rh = rect.size.height;
  switch (placement) {
    case ImagePlacement::ScaleToFill:
      return rect;
    case ImagePlacement::AspectFit:
    case ImagePlacement::AspectFill: {
      if (w <= 0 || h <= 0) return rect;
      double sx = rw / w, sy = rh / h;
      double s = placement == ImagePlacement::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
      double dw = w * s, dh = h * s;
      return CGRectMake(rx + (rw - dw) / 2, ry + (rh - dh) / 2, dw, dh);
    }
    case ImagePlacement::Center: return CGRectMake(rx + (rw - w) / 2, ry + (rh - h) / 2, w, h);
    case ImagePlacement::Top: return CGRectMake(rx + (rw - w) / 2, ry, w, h);
    case ImagePlacement::Bottom: return CGRectMake(rx + (rw - w) / 2, ry + rh - h, w, h);
    case ImagePlacement::Left: return CGRectMake(rx, ry + (rh - h) / 2, w, h);
    case ImagePlacement::Right: return CGRectMake(rx + rw - w, ry + (rh - h) / 2, w, h);
    case ImagePlacement::TopLeft: return CGRectMake(rx, ry, w, h);
    case ImagePlacement::TopRight: return CGRectMake(rx + rw - w, ry, w, h);
    case ImagePlacement::BottomLeft: return CGRectMake(rx, ry + rh - h, w, h);
    case ImagePlacement::BottomRight: return CGRectMake(rx + rw - w, ry + rh - h, w, h);
  }
  return rect;
}

ImagePlacement CairoPaint::placementForGravity(const std::string& gravity) {
  if (gravity == "resizeAspect") return ImagePlacement::AspectFit;
  if (gravity == "resizeAspectFill") return ImagePlacement::AspectFill;
  if (gravity == "center") return ImagePlacement::Center;
  if (gravity == "top") return ImagePlacement::Top;
  if (gravity == "bottom") return ImagePlacement::Bottom;
  if (gravity == "left") return ImagePlacement::Left;
  if (gravity == "right") return ImagePlacement::Right;
  if (gravity == "topLeft") return ImagePlacement::TopLeft;
  if (gravity == "topRight") return ImagePlacement::TopRight;
  if (gravity == "bottomLeft") return ImagePlacement::BottomLeft;
  if (gravity == "bottomRight") return ImagePlacement::BottomRight;
  return ImagePlacement::ScaleToFill;
}

namespace {

// Copies the source rectangle (sx, sy, sw, sh), in points of an image of `scale` pixels a point,
// into the destination rectangle.
void blit(cairo_t* cr, cairo_surface_t* surface, double scale, double sx, double sy, double sw, double sh, double dx,
          double dy, double dw, double dh, double alpha) {
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  sx *= scale, sy *= scale, sw *= scale, sh *= scale;
  cairo_save(cr);
  cairo_rectangle(cr, dx, dy, dw, dh);
  cairo_clip(cr);
  cairo_translate(cr, dx, dy);
  cairo_scale(cr, dw / sw, dh / sh);
  cairo_set_source_surface(cr, surface, -sx, -sy);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  // Bilinear: cairo's default filter convolves when shrinking a picture, many times slower
  // and no better for screen art.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

bool onWholePixel(double v) { return std::abs(v - std::round(v)) < 1e-3; }

// Draws the whole image into `placed` from its copy scaled to the pixels `placed` covers, when the
// drawing is not skewed, is unrotated or turned by a quarter (the full-screen player stands turned),
// and `placed` falls on whole pixels: the same pixels the scaling blit gives, without scaling the
// picture again every frame. False where it does not apply (or the size has not been drawn before):
// the caller blits.
bool blitScaledCopy(cairo_t* cr, const PaintImage& image, CGRect placed, double alpha) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // A turn's sine and cosine are not exact zeros: a quarter turn leaves about 1e-16 where 0 belongs.
  auto zero = [](double v) { return std::abs(v) < 1e-9; };
  const bool upright = zero(m.xy) && zero(m.yx) && m.xx > 0 && m.yy > 0;
  const bool quarterTurn = zero(m.xx) && zero(m.yy) && !zero(m.xy) && !zero(m.yx);
  if (!upright && !quarterTurn) return false;
  // Pixels per point along the picture's own width and height.
  const double along = std::hypot(m.xx, m.yx), across = std::hypot(m.xy, m.yy);
  double x = placed.origin.x, y = placed.origin.y;
  cairo_user_to_device(cr, &x, &y);
  const double w = placed.size.width * along, h = placed.size.height * across;
  if (!onWholePixel(x) || !onWholePixel(y) || !onWholePixel(w) || !onWholePixel(h)) return false;
  const int pw = static_cast<int>(std::lround(w)), ph = static_cast<int>(std::lround(h));
  // Drawn upright at its own pixel size, the blit is a plain copy already.
  if (upright && pw == cairo_image_surface_get_width(image.surface) &&
      ph == cairo_image_surface_get_height(image.surface))
    return false;
  if (!image.copies) return false;
  cairo_surface_t* copy = image.copies->copy(image.surface, pw, ph);
  if (!copy) return false;
  cairo_save(cr);
  // One unit a pixel, turned as the drawing is, its corner on a whole pixel.
  cairo_matrix_t exact;
  if (upright)
    cairo_matrix_init(&exact, 1, 0, 0, 1, std::round(x), std::round(y));
  else
    cairo_matrix_init(&exact, 0, std::round(m.yx / along), std::round(m.xy / across), 0, std::round(x), std::round(y));
  cairo_set_matrix(cr, &exact);
  cairo_set_source_surface(cr, copy, 0, 0);
  cairo_rectangle(cr, 0, 0, pw, ph);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  return true;
}

}  // namespace

void CairoPaint::drawImage(cairo_t* cr, const PaintImage& image, CGRect rect, ImagePlacement placement, double alpha) {
  if (!image.surface) return;
  CGSize size = image.size;
  if (size.width <= 0 || size.height <= 0) return;
  rect = CGRectStandardize(rect);
  const auto& caps = image.capInsets;
  if (placement == ImagePlacement::ScaleToFill && caps &&
      (caps->left > 0 || caps->right > 0 || caps->top > 0 || caps->bottom > 0)) {
    // Nine pieces: corners keep their size, edges stretch one way, the middle both ways.
    double l = std::min(caps->left, size.width), r = std::min(caps->right, size.width - l);
    double t = std::min(caps->top, size.height), b = std::min(caps->bottom, size.height - t);
    double dl = std::min(l, rect.size.width / 2), dr = std::min(r, rect.size.width / 2);
    double dt = std::min(t, rect.size.height / 2), db = std::min(b, rect.size.height / 2);
    double sx[3] = {0, l, size.width - r}, sw[3] = {l, size.width - l - r, r};
    double sy[3] = {0, t, size.height - b}, sh[3] = {t, size.height - t - b, b};
    double X = rect.origin.x, Y = rect.origin.y;
    double dx[3] = {X, X + dl, X + rect.size.width - dr}, dw[3] = {dl, rect.size.width - dl - dr, dr};
    double dy[3] = {Y, Y + dt, Y + rect.size.height - db}, dh[3] = {dt, rect.size.height - dt - db, db};
    // A middle one pixel wide (stretchable caps) stretches that one column or row.
    if (sw[1] <= 0) sw[1] = 1, sx[1] = std::max(0.0, std::min(l, size.width - 1));
    if (sh[1] <= 0) sh[1] = 1, sy[1] = std::max(0.0, std::min(t, size.height - 1));
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        blit(cr, image.surface, image.scale, sx[col], sy[row], sw[col], sh[row], dx[col], dy[row], dw[col],
             dh[row], alpha);
    return;
  }
  CGRect placed = placedRect(size, rect, placement);
  cairo_save(cr);
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_clip(cr);
  if (!blitScaledCopy(cr, image, placed, alpha))
    blit(cr, image.surface, image.scale, 0, 0, size.width, size.height, placed.origin.x, placed.origin.y,
         placed.size.width, placed.size.height, alpha);
  cairo_restore(cr);
}

void CairoPaint::concat(cairo_t* cr, const CGAffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr, &m);
}
