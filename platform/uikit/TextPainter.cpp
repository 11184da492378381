#include "uikit/TextPainter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

#include "paint/CairoPaint.h"
#include "uikit/NSAttributedString.h"
#include "uikit/NSShadow.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"

NSAttributedString TextPainter::recoloured(const NSAttributedString& text, const std::shared_ptr<UIColor>& color) {
  NSAttributedString copy = text;
  NSTextAttributes colour;
  colour.foregroundColor = color;
  copy.addAttributes(colour, NSMakeRange(0, copy.length()));
  return copy;
}

CGSize TextPainter::drawText(cairo_t* cr, const NSAttributedString& text, const TextLayoutOptions& options, CGRect rect,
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
    auto colour = s.shadowColor ? s.shadowColor : UIColor::colorWithRed(0, 0, 0, 1.0 / 3);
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
