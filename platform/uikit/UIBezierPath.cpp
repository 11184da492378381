/*
 * Factory functions start an empty path and add one shape to the wrapped CGPath. fill and stroke
 * replay that path into the current graphics context with cairo.
 */
#include "uikit/UIBezierPath.h"

#include <cairo.h>

#include "uikit/UIColor.h"
#include "uikit/UIGraphics.h"

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRect(CGRect rect) {
  auto p = bezierPath();
  p->path_.addRect(rect);
  return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithOvalInRect(CGRect rect) {
  auto p = bezierPath();
  p->path_.addEllipseInRect(rect);
  return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius) {
  auto p = bezierPath();
  p->path_.addRoundedRect(rect, cornerRadius);
  return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithArcCenter(CGPoint center, CGFloat radius, CGFloat startAngle,
                                                                    CGFloat endAngle, bool clockwise) {
  auto p = bezierPath();
  p->path_.addArc(center, radius, startAngle, endAngle, clockwise);
  return p;
}

namespace {

// A null colour paints opaque black.
void setColor(cairo_t* cr, const std::shared_ptr<UIColor>& color) {
  if (color) cairo_set_source_rgba(cr, color->red(), color->green(), color->blue(), color->alpha());
  else cairo_set_source_rgb(cr, 0, 0, 0);
}

}  // namespace

void UIBezierPath::fill(const std::shared_ptr<UIColor>& color) const {
  cairo_t* cr = UIGraphicsGetCurrentContext();
  if (!cr) return;
  // Save and restore undo the source, fill rule and line width set below, so the caller's context
  // is left as it was; new_path drops any path already pending in the context.
  cairo_save(cr);
  cairo_new_path(cr);
  path_.addToContext(cr);
  // This is the same rule containsPoint uses, so hit tests agree with what is painted.
  cairo_set_fill_rule(cr, usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  setColor(cr, color);
  cairo_fill(cr);
  cairo_restore(cr);
}

void UIBezierPath::stroke(const std::shared_ptr<UIColor>& color) const {
  cairo_t* cr = UIGraphicsGetCurrentContext();
  if (!cr) return;
  cairo_save(cr);
  cairo_new_path(cr);
  path_.addToContext(cr);
  // The stroke width comes from this path's lineWidth, not from the context.
  cairo_set_line_width(cr, lineWidth);
  setColor(cr, color);
  cairo_stroke(cr);
  cairo_restore(cr);
}
