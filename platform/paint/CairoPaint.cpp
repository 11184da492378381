#include "paint/CairoPaint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "paint/ScaledCopies.h"

namespace {

bool nearZero(double v) { return std::abs(v) < 1e-9; }

// The pattern a pattern colour tiles: its picture repeated every picture width in points.
cairo_pattern_t* tilePattern(const PaintImage& image) {
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.surface);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  // The pattern repeats every image width in points, whatever its pixels a point.
  cairo_matrix_t toPixels;
  cairo_matrix_init_scale(&toPixels, image.scale, image.scale);
  cairo_pattern_set_matrix(pattern, &toPixels);
  return pattern;
}

// The pattern as the drawing's matrix shows it, from a tile kept in the picture's copies: the
// tile drawn once in device pixels, where it repeats every whole number of pixels, and repeated
// unscaled after. Null where the matrix is skewed or turned other than by quarters, or where a tile
// does not span whole pixels (the caller tiles the picture itself).
cairo_pattern_t* tileFromCopy(cairo_t* cr, const PaintImage& image) {
  if (!image.copies) return nullptr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (!(nearZero(m.xy) && nearZero(m.yx)) && !(nearZero(m.xx) && nearZero(m.yy))) return nullptr;
  const double tw = cairo_image_surface_get_width(image.surface) / image.scale;
  const double th = cairo_image_surface_get_height(image.surface) / image.scale;
  // The tile's corners, from the user origin, in device pixels.
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (auto [u, v] : {std::pair{tw, 0.0}, std::pair{0.0, th}, std::pair{tw, th}}) {
    const double x = m.xx * u + m.xy * v, y = m.yx * u + m.yy * v;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
  if (!whole(minX) || !whole(minY) || !whole(maxX) || !whole(maxY)) return nullptr;
  minX = std::round(minX), minY = std::round(minY);
  const double originX = std::floor(m.x0), originY = std::floor(m.y0);
  ScaledCopies::Key key;
  key.kind = 3;
  key.width = static_cast<int>(std::lround(maxX - minX));
  key.height = static_cast<int>(std::lround(maxY - minY));
  key.shape = {m.xx, m.yx, m.xy, m.yy, m.x0 - originX, m.y0 - originY, 0, 0};
  cairo_surface_t* tile = image.copies->drawing(key, [&](cairo_t* c) {
    // The pattern drawn as the device would show it, the tile's corner at the copy's origin.
    cairo_matrix_t shifted = m;
    shifted.x0 = m.x0 - originX - minX;
    shifted.y0 = m.y0 - originY - minY;
    cairo_set_matrix(c, &shifted);
    cairo_pattern_t* pattern = tilePattern(image);
    cairo_set_source(c, pattern);
    cairo_pattern_destroy(pattern);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c);
  });
  if (!tile) return nullptr;
  // User space to the tile's pixels: to the device, then back to the tile's corner.
  cairo_matrix_t toTile = m, back;
  cairo_matrix_init_translate(&back, -(originX + minX), -(originY + minY));
  cairo_matrix_multiply(&toTile, &m, &back);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_matrix(pattern, &toTile);
  return pattern;
}

}  // namespace

bool CairoPaint::setSource(cairo_t* cr, const Paint& color, double alpha) {
  if (!color) return false;
  if (const auto& image = color->pattern) {
    if (!image->surface) return false;
    cairo_pattern_t* pattern = tileFromCopy(cr, *image);
    if (!pattern) pattern = tilePattern(*image);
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

// Where the current source (a picture) reaches the device turned by a quarter, or mirrored
// across a diagonal, puts in its place the picture's pixels laid out as the device shows them,
// under the matching matrix: the same samples, taken by the pixel library's upright scaling,
// several times faster than its general path for a turned picture (the full-screen player stands
// turned, and each new video frame is a new picture). The turn itself is a plain copy of every
// pixel once. Does nothing where the picture reaches the device upright or at another angle.
void turnSourceUpright(cairo_t* cr) {
  cairo_pattern_t* source = cairo_get_source(cr);
  cairo_surface_t* picture = nullptr;
  if (cairo_pattern_get_surface(source, &picture) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32)
    return;
  // Device to picture pixels.
  cairo_matrix_t toPicture, ctm, deviceToPicture;
  cairo_pattern_get_matrix(source, &toPicture);
  cairo_get_matrix(cr, &ctm);
  if (cairo_matrix_invert(&ctm) != CAIRO_STATUS_SUCCESS) return;
  cairo_matrix_multiply(&deviceToPicture, &ctm, &toPicture);
  if (!nearZero(deviceToPicture.xx) || !nearZero(deviceToPicture.yy) || nearZero(deviceToPicture.xy) ||
      nearZero(deviceToPicture.yx))
    return;
  const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  if (w <= 0 || h <= 0) return;
  // The picture's rows run along the device's columns and its columns along the device's rows;
  // each the same way round as the device's, or reversed.
  const bool columnsForward = deviceToPicture.yx > 0, rowsForward = deviceToPicture.xy > 0;
  cairo_surface_t* turned = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, h, w);
  if (cairo_surface_status(turned) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(turned);
    return;
  }
  cairo_surface_flush(picture);
  const unsigned char* from = cairo_image_surface_get_data(picture);
  unsigned char* to = cairo_image_surface_get_data(turned);
  const int fromStride = cairo_image_surface_get_stride(picture), toStride = cairo_image_surface_get_stride(turned);
  for (int py = 0; py < h; ++py) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(py) * fromStride);
    const int column = columnsForward ? py : h - 1 - py;
    for (int px = 0; px < w; ++px) {
      const int outRow = rowsForward ? px : w - 1 - px;
      reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(outRow) * toStride)[column] = row[px];
    }
  }
  cairo_surface_mark_dirty(turned);
  // Picture pixels to turned pixels, after the source's own matrix.
  cairo_matrix_t turn, toTurned;
  cairo_matrix_init(&turn, 0, rowsForward ? 1 : -1, columnsForward ? 1 : -1, 0, columnsForward ? 0 : h,
                    rowsForward ? 0 : w);
  cairo_matrix_multiply(&toTurned, &toPicture, &turn);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(turned);
  cairo_surface_destroy(turned);
  cairo_pattern_set_matrix(pattern, &toTurned);
  cairo_pattern_set_extend(pattern, cairo_pattern_get_extend(source));
  cairo_pattern_set_filter(pattern, cairo_pattern_get_filter(source));
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
}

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
  // The whole picture, turned: from its pixels laid out as the device shows them. (A piece of a
  // picture, as the nine pieces draw, is scaled where it is.)
  if (nearZero(sx) && nearZero(sy) && std::abs(sw - cairo_image_surface_get_width(surface)) < 1e-6 &&
      std::abs(sh - cairo_image_surface_get_height(surface)) < 1e-6)
    turnSourceUpright(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

bool onWholePixel(double v) { return std::abs(v - std::round(v)) < 1e-3; }

// The device extent of `area` (user space) under the matrix, when it is upright or turned by
// quarters (else false).
bool uprightExtent(const cairo_matrix_t& m, CGRect area, double& minX, double& minY, double& maxX, double& maxY) {
  if (!(nearZero(m.xy) && nearZero(m.yx)) && !(nearZero(m.xx) && nearZero(m.yy))) return false;
  minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  const double u0 = area.origin.x, v0 = area.origin.y;
  for (auto [u, v] : {std::pair{u0, v0}, std::pair{u0 + area.size.width, v0}, std::pair{u0, v0 + area.size.height},
                      std::pair{u0 + area.size.width, v0 + area.size.height}}) {
    const double x = m.xx * u + m.xy * v + m.x0, y = m.yx * u + m.yy * v + m.y0;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  return true;
}

// Where a drawing of `area` (user space) lands on the device: its device rectangle, when the
// matrix is upright or turned by quarters and the rectangle's corners fall on whole pixels.
struct DeviceArea {
  double x = 0, y = 0;  // whole pixels
  int width = 0, height = 0;
};
bool deviceArea(const cairo_matrix_t& m, CGRect area, DeviceArea& out) {
  double minX, minY, maxX, maxY;
  if (!uprightExtent(m, area, minX, minY, maxX, maxY)) return false;
  if (!onWholePixel(minX) || !onWholePixel(minY) || !onWholePixel(maxX) || !onWholePixel(maxY)) return false;
  out.x = std::round(minX), out.y = std::round(minY);
  out.width = static_cast<int>(std::lround(maxX - minX)), out.height = static_cast<int>(std::lround(maxY - minY));
  return out.width > 0 && out.height > 0;
}

// The whole pixels a drawing of `area` (user space) covers on the device, when the matrix is
// upright or turned by quarters, and where in its first pixel the area starts (`phase`, 0 to 1 on
// each axis): a drawing made under the matrix moved to `out`'s corner has the same pixels wherever
// the same matrix, phase and area size come again.
bool coveredDeviceArea(const cairo_matrix_t& m, CGRect area, DeviceArea& out, double phase[2]) {
  double minX, minY, maxX, maxY;
  if (!uprightExtent(m, area, minX, minY, maxX, maxY)) return false;
  auto low = [](double v) { return onWholePixel(v) ? std::round(v) : std::floor(v); };
  auto high = [](double v) { return onWholePixel(v) ? std::round(v) : std::ceil(v); };
  out.x = low(minX), out.y = low(minY);
  out.width = static_cast<int>(high(maxX) - out.x), out.height = static_cast<int>(high(maxY) - out.y);
  phase[0] = minX - out.x, phase[1] = minY - out.y;
  return out.width > 0 && out.height > 0;
}

// Whether the device rectangle `at` lies wholly outside the current clip (nothing drawn there shows).
bool outsideClip(cairo_t* cr, const DeviceArea& at) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_restore(cr);
  return at.x >= x2 || at.y >= y2 || at.x + at.width <= x1 || at.y + at.height <= y1;
}

// Paints a kept drawing of the device rectangle `at`, unscaled, within the current clip.
void paintKept(cairo_t* cr, cairo_surface_t* kept, const DeviceArea& at, double alpha) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, at.x, at.y, at.width, at.height);
  cairo_clip(cr);
  cairo_set_source_surface(cr, kept, at.x, at.y);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

// Draws the picture in nine pieces into `rect` from a drawing of them kept in its copies (made
// the first time the same pieces are drawn, by `pieces` under the device's matrix moved to the
// kept drawing's corner): the pieces are not scaled again every frame. False where the matrix is
// skewed or turned other than by quarters, or `rect` does not fall on whole pixels.
bool ninePiecesFromCopy(cairo_t* cr, const PaintImage& image, CGRect rect, double alpha,
                        const std::function<void(cairo_t*, double)>& pieces) {
  if (!image.copies) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  DeviceArea at;
  if (!deviceArea(m, rect, at)) return false;
  ScaledCopies::Key key;
  key.kind = 2;
  key.width = at.width;
  key.height = at.height;
  key.shape = {m.xx, m.yx, m.xy, m.yy, 0, 0, 0, 0};
  cairo_surface_t* kept = image.copies->drawing(key, [&](cairo_t* c) {
    cairo_matrix_t shifted = m;
    shifted.x0 -= at.x;
    shifted.y0 -= at.y;
    cairo_set_matrix(c, &shifted);
    pieces(c, 1);
  });
  if (!kept) return false;
  paintKept(cr, kept, at, alpha);
  return true;
}

// Draws the whole image into `placed` from a kept drawing of the blit itself, made once under the
// device's matrix moved to the whole pixels `placed` covers: for a picture turned by a quarter, or
// one whose edges fall between pixels (an aspect-fitted height, a card scaled down), so a later
// frame copies the first frame's pixels instead of scaling the picture again. A picture wholly
// outside the clip is not drawn (nor kept). False where the drawing is too large to keep: the
// caller blits.
bool keptBlit(cairo_t* cr, const PaintImage& image, CGRect placed, double alpha, const cairo_matrix_t& m) {
  DeviceArea at;
  double phase[2];
  if (!coveredDeviceArea(m, placed, at, phase)) return false;
  if (outsideClip(cr, at)) return true;
  ScaledCopies::Key key;
  key.kind = 1;
  key.width = at.width;
  key.height = at.height;
  key.shape = {m.xx, m.yx, m.xy, m.yy, phase[0], phase[1], placed.size.width, placed.size.height};
  const CGSize size = image.size;
  cairo_surface_t* kept = image.copies->drawing(key, [&](cairo_t* c) {
    cairo_matrix_t shifted = m;
    shifted.x0 -= at.x;
    shifted.y0 -= at.y;
    cairo_set_matrix(c, &shifted);
    blit(c, image.surface, image.scale, 0, 0, size.width, size.height, placed.origin.x, placed.origin.y,
         placed.size.width, placed.size.height, 1);
  });
  if (!kept) return false;
  paintKept(cr, kept, at, alpha);
  return true;
}

// Draws the whole image into `placed` from its copy scaled to the pixels `placed` covers, when the
// drawing is not skewed, is unrotated or turned by a quarter (the full-screen player stands turned),
// and `placed` falls on whole pixels: the same pixels the scaling blit gives, without scaling the
// picture again every frame. Turned, or between pixels, a drawing of the blit is kept instead.
// The first frame that draws a size makes the copy and paints from it, so the picture is scaled
// once. A picture wholly outside the clip is not drawn (nor copied). False where it does not
// apply: the caller blits.
// `unclipped`: no clip of the picture's own edges is in force but the blit's (a clip of an edge
// between pixels would cut a kept drawing's edge pixels twice).
bool blitScaledCopy(cairo_t* cr, const PaintImage& image, CGRect placed, double alpha, bool unclipped) {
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
  if (!image.copies) return false;
  if (!onWholePixel(x) || !onWholePixel(y) || !onWholePixel(w) || !onWholePixel(h))
    return unclipped && keptBlit(cr, image, placed, alpha, m);
  const int pw = static_cast<int>(std::lround(w)), ph = static_cast<int>(std::lround(h));
  // Drawn upright at its own pixel size, the blit is a plain copy already.
  if (upright && pw == cairo_image_surface_get_width(image.surface) &&
      ph == cairo_image_surface_get_height(image.surface))
    return false;
  if (upright) {
    const DeviceArea at{std::round(x), std::round(y), pw, ph};
    if (outsideClip(cr, at)) return true;
    cairo_surface_t* copy = image.copies->copy(image.surface, pw, ph);
    if (!copy) return false;
    paintKept(cr, copy, at, alpha);
    return true;
  }
  // Kept turned as the device shows it, so a later frame only copies its pixels.
  return keptBlit(cr, image, placed, alpha, m);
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
    auto pieces = [&](cairo_t* c, double a) {
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
          blit(c, image.surface, image.scale, sx[col], sy[row], sw[col], sh[row], dx[col], dy[row], dw[col], dh[row],
               a);
    };
    if (!ninePiecesFromCopy(cr, image, rect, alpha, pieces)) pieces(cr, alpha);
    return;
  }
  CGRect placed = placedRect(size, rect, placement);
  // A picture within its rectangle needs no clip to it: the blit clips to the picture.
  constexpr double kHair = 1e-6;
  const bool within = placed.origin.x >= rect.origin.x - kHair && placed.origin.y >= rect.origin.y - kHair &&
                      placed.origin.x + placed.size.width <= rect.origin.x + rect.size.width + kHair &&
                      placed.origin.y + placed.size.height <= rect.origin.y + rect.size.height + kHair;
  cairo_save(cr);
  if (!within) {
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cr);
  }
  if (!blitScaledCopy(cr, image, placed, alpha, within))
    blit(cr, image.surface, image.scale, 0, 0, size.width, size.height, placed.origin.x, placed.origin.y,
         placed.size.width, placed.size.height, alpha);
  cairo_restore(cr);
}

void CairoPaint::concat(cairo_t* cr, const CGAffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr, &m);
}
