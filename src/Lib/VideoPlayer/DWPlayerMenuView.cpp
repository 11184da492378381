/*
 * Draws the popup-menu background: a rectangle plus a pointer triangle, filled with fillColor
 * through the current cairo context. The factory overloads build a view and set the pointer
 * height, its orientation and the colour. drawRect picks the portrait or the upside-down drawing.
 */
#include "Lib/VideoPlayer/DWPlayerMenuView.h"

#include <cairo.h>

#include "uikit/UIColor.h"
#include "uikit/UIGraphics.h"

namespace {

void setFill(cairo_t* cr, const std::shared_ptr<UIColor>& color) {
  // A null colour fills with fully transparent black, so nothing visible is drawn.
  if (color) cairo_set_source_rgba(cr, color->red(), color->green(), color->blue(), color->alpha());
  else cairo_set_source_rgba(cr, 0, 0, 0, 0);
}

void triangle(cairo_t* cr, double x1, double y1, double x2, double y2, double x3, double y3) {
  cairo_new_path(cr);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_line_to(cr, x3, y3);
  cairo_close_path(cr);
  cairo_fill(cr);
}

}  // namespace

std::shared_ptr<DWPlayerMenuView> DWPlayerMenuView::initWithFrame(CGRect frame, std::shared_ptr<UIColor> fillColor) {
  return initWithFrame(frame, 10, false, std::move(fillColor));
}

std::shared_ptr<DWPlayerMenuView> DWPlayerMenuView::initWithFrame(CGRect frame, long triangleHeight,
                                                                  std::shared_ptr<UIColor> fillColor) {
  return initWithFrame(frame, triangleHeight, false, std::move(fillColor));
}

std::shared_ptr<DWPlayerMenuView> DWPlayerMenuView::initWithFrame(CGRect frame, long triangleHeight, bool upsideDown,
                                                                  std::shared_ptr<UIColor> fillColor) {
  auto view = create(frame);
  view->triangleHeight = triangleHeight;
  view->upsideDown = upsideDown;
  view->fillColor = std::move(fillColor);
  return view;
}

void DWPlayerMenuView::drawRect(CGRect rect) {
  if (upsideDown) drawRectOrientationUpsideDown(rect);
  else drawRectOrientationPortrait(rect);
}

void DWPlayerMenuView::drawRectOrientationPortrait(CGRect) {
  cairo_t* cr = UIGraphicsGetCurrentContext();
  if (!cr) return;
  // With width 100 and t = 10, the pointer's apex is at (50, 0) and its base runs from x = 40 to
  // 60 at y = 10. The rectangle fills the rest below y = 10.
  const double w = frame().size.width, h = frame().size.height, t = double(triangleHeight);
  // save and restore keep the fill source set here from leaking into later drawing on the shared
  // context.
  cairo_save(cr);
  setFill(cr, fillColor);
  triangle(cr, w / 2 - t, t, w / 2, 0, w / 2 + t, t);
  cairo_rectangle(cr, 0, t, w, h - t);
  cairo_fill(cr);
  cairo_restore(cr);
}

void DWPlayerMenuView::drawRectOrientationUpsideDown(CGRect) {
  cairo_t* cr = UIGraphicsGetCurrentContext();
  if (!cr) return;
  const double w = frame().size.width, h = frame().size.height, t = double(triangleHeight);
  cairo_save(cr);
  setFill(cr, fillColor);
  // The rectangle leaves the bottom t pixels free for the pointer, whose apex touches the bottom
  // edge at (w/2, h).
  cairo_rectangle(cr, 0, 0, w, h - t);
  cairo_fill(cr);
  triangle(cr, w / 2 - t, h - t, w / 2, h, w / 2 + t, h - t);
  cairo_restore(cr);
}
