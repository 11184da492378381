#include "paint/StylePainter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "paint/CairoPaint.h"
#include "uikit/NSAttributedString.h"
#include "uikit/NSShadow.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UITextField.h"

namespace {
std::shared_ptr<UIColor> rgb(double r, double g, double b, double a = 1) { return UIColor::colorWithRed(r, g, b, a); }
}  // namespace

NSAttributedString StylePainter::recoloured(const NSAttributedString& text, const std::shared_ptr<UIColor>& color) {
  NSAttributedString copy = text;
  NSTextAttributes colour;
  colour.foregroundColor = color;
  copy.addAttributes(colour, NSMakeRange(0, copy.length()));
  return copy;
}

CGSize StylePainter::drawText(cairo_t* cr, const NSAttributedString& text, const TextLayoutOptions& options, CGRect rect,
                              bool centreVertically) {
  if (text.length() == 0) return {};
  TextLayoutOptions opts = options;
  if (opts.width <= 0 && opts.alignment != NSTextAlignment::Left && opts.alignment != NSTextAlignment::Natural) {
    opts.width = rect.size.width;
  }
  TextLayoutPtr layout = TextLayout::makeLayout(text, opts, cr);
  if (!layout) return {};
  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  double w = static_cast<double>(logical.width) / PANGO_SCALE;
  double h = static_cast<double>(logical.height) / PANGO_SCALE;
  double x = rect.origin.x;
  if (pango_layout_get_width(layout.get()) < 0) {
    // An unwrapped layout: place it by the alignment ourselves.
    if (opts.alignment == NSTextAlignment::Center) x += (rect.size.width - w) / 2;
    else if (opts.alignment == NSTextAlignment::Right) x += rect.size.width - w;
  }
  double y = rect.origin.y;
  if (centreVertically) y += (rect.size.height - h) / 2;

  NSTextAttributes first = text.attributesAtIndex(0);
  if (first.shadow) {
    const auto& s = *first.shadow;
    auto colour = s.shadowColor ? s.shadowColor : rgb(0, 0, 0, 1.0 / 3);
    TextLayoutPtr shadow = TextLayout::makeLayout(recoloured(text, colour), opts, cr);
    if (shadow) {
      cairo_save(cr);
      cairo_move_to(cr, x + s.shadowOffset.width, y + s.shadowOffset.height);
      pango_cairo_show_layout(cr, shadow.get());
      cairo_restore(cr);
    }
  }
  bool fill = !first.strokeWidth || *first.strokeWidth <= 0;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x, y);
  if (fill) pango_cairo_show_layout(cr, layout.get());
  if (first.strokeWidth && *first.strokeWidth != 0) {
    double size = first.font ? first.font->pointSize() : (opts.font ? opts.font->pointSize() : 12);
    auto colour = first.strokeColor ? first.strokeColor : (first.foregroundColor ? first.foregroundColor
                                                                                  : UIColor::blackColor());
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout.get());
    CairoPaint::setSource(cr, colour);
    cairo_set_line_width(cr, std::fabs(*first.strokeWidth) * size / 100.0);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  return {w, h};
}

void StylePainter::drawBar(cairo_t* cr, CGRect bounds, const Bar& bar) {
  CGRect area = CGRectMake(bounds.origin.x, bounds.origin.y - bar.extendUp, bounds.size.width,
                           bounds.size.height + bar.extendUp);
  if (bar.background) {
    CairoPaint::drawImage(cr, bar.background, area, ImagePlacement::ScaleToFill);
  } else if (bar.tint) {
    CairoPaint::fillRect(cr, area, bar.tint);
  } else {
    CairoPaint::fillRect(cr, area, rgb(0.97, 0.97, 0.97, bar.translucent ? 0.92 : 1));
  }
  double y = bar.hairlineAtBottom ? CGRectGetMaxY(bounds) : bounds.origin.y;
  if (bar.shadow) {
    CGSize s = bar.shadow->size();
    if (s.width > 0 && s.height > 0) {
      CairoPaint::drawImage(cr, bar.shadow,
                            CGRectMake(bounds.origin.x, bar.hairlineAtBottom ? y : y - s.height, bounds.size.width,
                                       s.height),
                            ImagePlacement::ScaleToFill);
    }
    return;  // an empty shadow image means no line
  }
  if (bar.background) return;  // a custom background brings its own edge
  CairoPaint::fillRect(cr, CGRectMake(bounds.origin.x, bar.hairlineAtBottom ? y : y - 0.5, bounds.size.width, 0.5),
                       rgb(0, 0, 0, 0.3));
}

void StylePainter::drawSeparator(cairo_t* cr, CGRect rect, double insetLeft, double insetRight,
                                 const std::shared_ptr<UIColor>& color) {
  CairoPaint::fillRect(cr,
                       CGRectMake(rect.origin.x + insetLeft, CGRectGetMaxY(rect) - 0.5,
                                  rect.size.width - insetLeft - insetRight, 0.5),
                       color ? color : separatorColor());
}

void StylePainter::drawFieldBorder(cairo_t* cr, CGRect bounds, UITextBorderStyle style) {
  switch (style) {
    case UITextBorderStyle::RoundedRect:
      CairoPaint::fillRect(cr, bounds, UIColor::whiteColor(), 5);
      CairoPaint::strokeInside(cr, bounds, 1, rgb(0.8, 0.8, 0.8), 5);
      break;
    case UITextBorderStyle::Line:
      CairoPaint::strokeInside(cr, bounds, 1, UIColor::blackColor());
      break;
    case UITextBorderStyle::Bezel:
      CairoPaint::strokeInside(cr, bounds, 1, rgb(0.6, 0.6, 0.6));
      break;
    case UITextBorderStyle::None:
      break;
  }
}

void StylePainter::drawReorderGrip(cairo_t* cr, CGRect rect) {
  constexpr double kWidth = 18, kBar = 2, kGap = 4;
  const double x = CGRectGetMidX(rect) - kWidth / 2;
  const double top = CGRectGetMidY(rect) - (3 * kBar + 2 * kGap) / 2;
  for (int i = 0; i < 3; ++i) {
    CairoPaint::fillRect(cr, CGRectMake(x, top + i * (kBar + kGap), kWidth, kBar), rgb(0.66, 0.66, 0.68), kBar / 2);
  }
}

void StylePainter::drawPanel(cairo_t* cr, CGRect rect) { CairoPaint::fillRect(cr, rect, rgb(0, 0, 0, 0.8), 10); }

void StylePainter::drawKnob(cairo_t* cr, CGRect rect, const std::shared_ptr<UIColor>& color, double shadowOffset,
                            double shadowAlpha) {
  double d = std::min(rect.size.width, rect.size.height);
  CGRect circle = CGRectMake(CGRectGetMidX(rect) - d / 2, CGRectGetMidY(rect) - d / 2, d, d);
  CairoPaint::fillRect(cr, CGRectOffset(circle, 0, shadowOffset), rgb(0, 0, 0, shadowAlpha), d / 2);
  CairoPaint::fillRect(cr, circle, color ? color : UIColor::whiteColor(), d / 2);
}

std::shared_ptr<UIColor> StylePainter::disabledTextColor() { return rgb(0.56, 0.56, 0.58); }
std::shared_ptr<UIColor> StylePainter::placeholderColor() { return rgb(0.7, 0.7, 0.72); }
std::shared_ptr<UIColor> StylePainter::separatorColor() { return rgb(0.78, 0.78, 0.8); }
