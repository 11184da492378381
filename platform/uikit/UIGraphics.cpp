/*
 * Keeps a per-thread stack of current cairo contexts. Pushed contexts are borrowed and removed by
 * UIGraphicsPopContext. Image contexts own a new context and a referenced surface and are removed
 * only by UIGraphicsEndImageContext; each pop function leaves a top entry of the other kind alone.
 * UIGraphicsGetImageFromCurrentImageContext snapshots the top image context, and UIImageDrawInRect
 * draws into whatever context is on top.
 */
#include "uikit/UIGraphics.h"

#include <cairo.h>

#include <vector>

#include "uikit/UIImage.h"

namespace {
struct Entry {
  cairo_t* cr;
  cairo_surface_t* imageSurface;  // owned when this is an image context
};
std::vector<Entry>& stack() {
  // thread_local gives each thread its own stack, so drawing on one thread never sees another
  // thread's current context.
  thread_local std::vector<Entry> s;
  return s;
}
}  // namespace

CGContextRef UIGraphicsGetCurrentContext() { return stack().empty() ? nullptr : stack().back().cr; }

void UIGraphicsPushContext(CGContextRef context) { stack().push_back({context, nullptr}); }

void UIGraphicsPopContext() {
  if (!stack().empty() && !stack().back().imageSurface) stack().pop_back();
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale) {
  (void)opaque, (void)scale;
  // The extra reference keeps the surface alive after the temporary empty image goes away;
  // UIGraphicsEndImageContext releases it.
  cairo_surface_t* s = cairo_surface_reference(UIImage::emptyImage(size)->surface());
  stack().push_back({cairo_create(s), s});
}

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
  if (stack().empty() || !stack().back().imageSurface) return nullptr;
  cairo_surface_t* src = stack().back().imageSurface;
  cairo_surface_flush(src);
  // A copy, so later drawing does not change the image.
  int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, src, 0, 0);
  // SOURCE replaces the new surface's pixels, copying alpha as it is instead of blending it over
  // the destination.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto img = std::make_shared<UIImage>(copy);
  cairo_surface_destroy(copy);
  return img;
}

void UIGraphicsEndImageContext() {
  if (stack().empty() || !stack().back().imageSurface) return;
  cairo_destroy(stack().back().cr);
  cairo_surface_destroy(stack().back().imageSurface);
  stack().pop_back();
}

void UIImageDrawInRect(const std::shared_ptr<UIImage>& image, CGRect rect) {
  cairo_t* cr = UIGraphicsGetCurrentContext();
  if (!cr || !image) return;
  CGSize s = image->size();
  // An empty rectangle would scale by zero, which leaves the context unusable for the rest of it.
  if (s.width <= 0 || s.height <= 0 || rect.size.width == 0 || rect.size.height == 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_clip(cr);
  cairo_translate(cr, rect.origin.x, rect.origin.y);
  // Maps the image onto the rectangle. A 50x50 image at scale 2 drawn into a 100x100 rect gives
  // 100/50/2 = 1, so its 100 surface pixels land one to one.
  cairo_scale(cr, rect.size.width / s.width / image->scale(), rect.size.height / s.height / image->scale());
  cairo_set_source_surface(cr, image->surface(), 0, 0);
  // PAD repeats the edge pixels, so sampling at the borders while scaling does not fade to
  // transparent.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
}
