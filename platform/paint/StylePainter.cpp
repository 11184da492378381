/*
 * Paints the platform's shared look with CairoPaint fills, strokes and image draws. Each function
 * takes the drawRect context and the rectangle to cover, and chooses its colours here, so views
 * never carry them. Rounded shapes are fillRect calls with a corner radius. Knob and grip bars use
 * half their diameter or height as the radius, which makes them circles and pills.
 */
#include "paint/StylePainter.h"

#include <algorithm>

#include "paint/CairoPaint.h"

namespace {
PaintColor rgb(double r, double g, double b, double a = 1) { return PaintColor::rgba(r, g, b, a); }
const PaintColor kWhite = PaintColor::rgba(1, 1, 1), kBlack = PaintColor::rgba(0, 0, 0);
}  // namespace

void StylePainter::drawBar(cairo_t* cr, CGRect bounds, const Bar& bar) {
  // The background grows upward by extendUp so a top bar also covers the status bar above it,
  // while the hairline still follows bounds; e.g. bounds y 20, height 44, extendUp 20 gives an
  // area at y 0, height 64.
  CGRect area = CGRectMake(bounds.origin.x, bounds.origin.y - bar.extendUp, bounds.size.width,
                           bounds.size.height + bar.extendUp);
  if (bar.background) {
    CairoPaint::drawImage(cr, bar.background, area, ImagePlacement::ScaleToFill);
  } else if (bar.tint) {
    CairoPaint::fillRect(cr, area, bar.tint);
  } else {
    // With no image and no tint, the default light bar is drawn at 92% opacity when translucent,
    // opaque otherwise.
    CairoPaint::fillRect(cr, area, rgb(0.97, 0.97, 0.97, bar.translucent ? 0.92 : 1));
  }
  // y is the edge the line belongs to. At the bottom the line starts at y and hangs below it; at
  // the top it ends at y. Either way it lies just outside bounds.
  double y = bar.hairlineAtBottom ? CGRectGetMaxY(bounds) : bounds.origin.y;
  // Any shadow image, even an empty one, replaces the hairline: the function returns whether or
  // not it drew anything.
  if (bar.shadow) {
    CGSize s = bar.shadow.size;
    if (s.width > 0 && s.height > 0) {
      CairoPaint::drawImage(cr, bar.shadow,
                            CGRectMake(bounds.origin.x, bar.hairlineAtBottom ? y : y - s.height, bounds.size.width,
                                       s.height),
                            ImagePlacement::ScaleToFill);
    }
    return;  // an empty shadow image means no line
  }
  if (bar.background) return;  // a custom background brings its own edge
  // The default edge is a half-point line of black at 30% alpha.
  CairoPaint::fillRect(cr, CGRectMake(bounds.origin.x, bar.hairlineAtBottom ? y : y - 0.5, bounds.size.width, 0.5),
                       rgb(0, 0, 0, 0.3));
}

void StylePainter::drawSeparator(cairo_t* cr, CGRect rect, double insetLeft, double insetRight, const Paint& color) {
  // The line's bottom is the rect's bottom edge, so it stays inside rect. A null color falls back
  // to separatorColor().
  CairoPaint::fillRect(cr,
                       CGRectMake(rect.origin.x + insetLeft, CGRectGetMaxY(rect) - 0.5,
                                  rect.size.width - insetLeft - insetRight, 0.5),
                       color ? color : Paint(separatorColor()));
}

void StylePainter::drawFieldBorder(cairo_t* cr, CGRect bounds, FieldBorderStyle style) {
  switch (style) {
    case FieldBorderStyle::RoundedRect:
      // Fill and stroke share the 5-point radius, and the stroke is drawn inside bounds, so the
      // border never spills past the field.
      CairoPaint::fillRect(cr, bounds, kWhite, 5);
      CairoPaint::strokeInside(cr, bounds, 1, rgb(0.8, 0.8, 0.8), 5);
      break;
    case FieldBorderStyle::Line:
      CairoPaint::strokeInside(cr, bounds, 1, kBlack);
      break;
    case FieldBorderStyle::Bezel:
      CairoPaint::strokeInside(cr, bounds, 1, rgb(0.6, 0.6, 0.6));
      break;
    case FieldBorderStyle::None:
      break;
  }
}

void StylePainter::drawReorderGrip(cairo_t* cr, CGRect rect) {
  constexpr double kWidth = 18, kBar = 2, kGap = 4;
  const double x = CGRectGetMidX(rect) - kWidth / 2;
  // top centres the block of three bars and two gaps (3 x 2 + 2 x 4 = 14 points) on rect's middle.
  // Each bar has radius kBar / 2, which makes it a pill.
  const double top = CGRectGetMidY(rect) - (3 * kBar + 2 * kGap) / 2;
  for (int i = 0; i < 3; ++i) {
    CairoPaint::fillRect(cr, CGRectMake(x, top + i * (kBar + kGap), kWidth, kBar), rgb(0.66, 0.66, 0.68), kBar / 2);
  }
}

void StylePainter::drawPanel(cairo_t* cr, CGRect rect) { CairoPaint::fillRect(cr, rect, rgb(0, 0, 0, 0.8), 10); }

void StylePainter::drawKnob(cairo_t* cr, CGRect rect, const Paint& color, double shadowOffset, double shadowAlpha) {
  // d is the shorter side, so the knob is the largest circle centred in rect. The shadow is that
  // circle moved down by shadowOffset and painted first, so only its offset rim shows.
  double d = std::min(rect.size.width, rect.size.height);
  CGRect circle = CGRectMake(CGRectGetMidX(rect) - d / 2, CGRectGetMidY(rect) - d / 2, d, d);
  CairoPaint::fillRect(cr, CGRectOffset(circle, 0, shadowOffset), rgb(0, 0, 0, shadowAlpha), d / 2);
  CairoPaint::fillRect(cr, circle, color ? color : Paint(kWhite), d / 2);
}

PaintColor StylePainter::disabledTextColor() { return rgb(0.56, 0.56, 0.58); }
PaintColor StylePainter::placeholderColor() { return rgb(0.7, 0.7, 0.72); }
PaintColor StylePainter::separatorColor() { return rgb(0.78, 0.78, 0.8); }
