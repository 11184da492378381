#include "ViewRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/NSRunLoop.h"
#include "foundation/Value.h"
#include "quartz/CAAnimation.h"
#include "paint/CairoPaint.h"
#include "paint/ScaledCopies.h"
#include "render/ScreenSurface.h"
#include "uikit/UIColor.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

namespace {

void drawShadow(cairo_t* cr, const CALayer& layer, CGRect bounds) {
  if (layer.shadowOpacity() <= 0 || !layer.shadowColor()) return;
  // The shadow follows the layer's shape: its rounded bounds when it has a background or
  // contents; a layer with neither casts the shadow of its content rectangle too.
  const auto& c = layer.shadowColor();
  CGRect r = CGRectOffset(bounds, layer.shadowOffset().width, layer.shadowOffset().height);
  double blur = std::max(0.0, layer.shadowRadius());
  // A soft edge drawn as a few widening translucent rings.
  int steps = std::max(1, static_cast<int>(std::ceil(blur)));
  double alpha = c->alpha() * layer.shadowOpacity() / steps;
  cairo_save(cr);
  for (int i = steps; i >= 1; --i) {
    double grow = blur * i / steps - blur / 2;
    cairo_set_source_rgba(cr, c->red(), c->green(), c->blue(), alpha);
    CairoPaint::roundedRectPath(cr, CGRectInset(r, -grow, -grow), layer.cornerRadius() + std::max(0.0, grow));
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// What a layer shows while animations run: its presentation values; the model values otherwise.
struct Shown {
  CGAffineTransform toSuper;
  double opacity;
  double cornerRadius;
  double borderWidth;
};

double number(const Value& v, double fallback) { return v.is_number() ? v.get<double>() : fallback; }

Shown shownValues(const CALayer& layer) {
  Shown out{layer.transformToSuperlayer(), layer.opacity(), layer.cornerRadius(), layer.borderWidth()};
  auto keys = layer.animationKeys();
  if (keys.empty()) return out;
  std::set<std::string> paths;
  for (const auto& key : keys) {
    if (auto property = std::dynamic_pointer_cast<CAPropertyAnimation>(layer.animationForKey(key)))
      paths.insert(property->keyPath);
  }
  const double now = NSRunLoop::main().now();
  auto has = [&](const char* path) { return paths.count(path) > 0; };
  auto hasPrefix = [&](const std::string& prefix) {
    for (const auto& p : paths)
      if (p.rfind(prefix, 0) == 0) return true;
    return false;
  };
  auto shown = [&](const char* path) { return layer.presentationValueForKeyPath(path, now); };
  if (has("opacity")) out.opacity = number(shown("opacity"), out.opacity);
  if (has("cornerRadius")) out.cornerRadius = number(shown("cornerRadius"), out.cornerRadius);
  if (has("borderWidth")) out.borderWidth = number(shown("borderWidth"), out.borderWidth);
  if (!hasPrefix("position") && !hasPrefix("transform") && !hasPrefix("bounds") && !has("anchorPoint")) return out;

  // The layer's mapping (anchor, transform, position) rebuilt from what it shows. Each value
  // comes from the key path an animation drives, else from the model.
  CGPoint position = layer.position();
  if (has("position")) {
    Value p = shown("position");
    position = {number(p[0], position.x), number(p[1], position.y)};
  }
  if (has("position.x")) position.x = number(shown("position.x"), position.x);
  if (has("position.y")) position.y = number(shown("position.y"), position.y);
  CGPoint anchorPoint = layer.anchorPoint();
  if (has("anchorPoint")) {
    Value a = shown("anchorPoint");
    anchorPoint = {number(a[0], anchorPoint.x), number(a[1], anchorPoint.y)};
  }
  CGRect bounds = layer.bounds();
  if (has("bounds")) {
    Value b = shown("bounds");
    if (b.is_array() && b.size() == 4)
      bounds = CGRectMake(number(b[0], 0), number(b[1], 0), number(b[2], 0), number(b[3], 0));
  }
  if (has("bounds.size")) {
    Value b = shown("bounds.size");
    if (b.is_array() && b.size() == 2) bounds.size = {number(b[0], bounds.size.width), number(b[1], bounds.size.height)};
  }
  CGAffineTransform t = layer.affineTransform();
  if (hasPrefix("transform")) {
    double r = number(shown(has("transform.rotation") ? "transform.rotation" : "transform.rotation.z"), 0);
    double sx = number(shown(has("transform.scale") ? "transform.scale" : "transform.scale.x"), 1);
    double sy = number(shown(has("transform.scale") ? "transform.scale" : "transform.scale.y"), 1);
    double tx = t.tx, ty = t.ty;
    if (has("transform.translation")) {
      Value tr = shown("transform.translation");
      tx = number(tr[0], tx);
      ty = number(tr[1], ty);
    }
    if (has("transform.translation.x")) tx = number(shown("transform.translation.x"), tx);
    if (has("transform.translation.y")) ty = number(shown("transform.translation.y"), ty);
    t = CGAffineTransformMake(sx * std::cos(r), sx * std::sin(r), -sy * std::sin(r), sy * std::cos(r), tx, ty);
  }
  CGPoint anchor{bounds.origin.x + anchorPoint.x * bounds.size.width, bounds.origin.y + anchorPoint.y * bounds.size.height};
  CGAffineTransform m = CGAffineTransformMakeTranslation(-anchor.x, -anchor.y);
  m = CGAffineTransformConcat(m, t);
  out.toSuper = CGAffineTransformConcat(m, CGAffineTransformMakeTranslation(position.x, position.y));
  return out;
}

// Whether all that `sub` and its subtree draw lies outside the shown area (x1, y1)-(x2, y2) of its
// superlayer's space, whether or not it clips itself: nothing of it would show (the off-screen
// pages of a pager, the far rows of a long list). A subtree with a running animation is drawn.
bool outsideShown(const CALayer& sub, double x1, double y1, double x2, double y2) {
  const auto extent = sub.drawnExtent();
  if (!extent) return false;
  const CGRect r = CGRectApplyAffineTransform(*extent, sub.transformToSuperlayer());
  return r.origin.x >= x2 || r.origin.x + r.size.width <= x1 || r.origin.y >= y2 || r.origin.y + r.size.height <= y1;
}

void drawLayerInOwnSpace(cairo_t* cr, CALayer& layer, const Shown& look) {
  CGRect bounds = layer.bounds();
  const double radius = look.cornerRadius;

  drawShadow(cr, layer, bounds);
  CairoPaint::fillRect(cr, bounds, layer.backgroundColor(), radius);

  cairo_save(cr);
  if (layer.masksToBounds()) {
    CairoPaint::roundedRectPath(cr, bounds, radius);
    cairo_clip(cr);
  }
  if (auto mask = layer.mask()) {
    CGRect m = mask->frame();
    CairoPaint::roundedRectPath(cr, CGRectOffset(m, bounds.origin.x, bounds.origin.y), mask->cornerRadius());
    cairo_clip(cr);
  }
  if (auto image = layer.contents()) {
    CairoPaint::drawImage(cr, image, bounds, CairoPaint::placementForGravity(layer.contentsGravity()));
  }
  if (auto view = layer.view()) {
    // The view's own content, over its background and under its subviews.
    cairo_save(cr);
    UIGraphicsPushContext(cr);
    view->drawRect(view->bounds());
    UIGraphicsPopContext();
    cairo_restore(cr);
  }
  // Copy: drawing may run app code (drawRect) that must not invalidate the iteration.
  std::vector<std::shared_ptr<CALayer>> subs;
  if (!layer.sublayers().empty()) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    subs.reserve(layer.sublayers().size());
    for (const auto& sub : layer.sublayers())
      if (!sub->isHidden() && !outsideShown(*sub, x1, y1, x2, y2)) subs.push_back(sub);
  }
  for (const auto& sub : subs) ViewRenderer::drawLayer(cr, sub);
  cairo_restore(cr);

  CairoPaint::strokeInside(cr, bounds, look.borderWidth, layer.borderColor(), radius);
}

std::atomic<long long> gGroupPixels{0};

// Clips to the whole device pixels that `area` (user space) covers.
void clipToPixelsCovering(cairo_t* cr, CGRect area) {
  double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
  const double u0 = area.origin.x, v0 = area.origin.y, u1 = u0 + area.size.width, v1 = v0 + area.size.height;
  for (auto [u, v] : {std::pair{u0, v0}, std::pair{u1, v0}, std::pair{u0, v1}, std::pair{u1, v1}}) {
    cairo_user_to_device(cr, &u, &v);
    x1 = std::min(x1, u), y1 = std::min(y1, v), x2 = std::max(x2, u), y2 = std::max(y2, v);
  }
  // A hair's width of rounding is not a pixel more.
  x1 = std::floor(x1 + 1e-6), y1 = std::floor(y1 + 1e-6), x2 = std::ceil(x2 - 1e-6), y2 = std::ceil(y2 - 1e-6);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  cairo_rectangle(cr, x1, y1, std::max(0.0, x2 - x1), std::max(0.0, y2 - y1));
  cairo_clip(cr);
  cairo_set_matrix(cr, &m);
}

// A translucent layer is drawn into a group of its own, then painted through its opacity. The
// group is as large as the clip: clipped first to what the layer and its subtree may draw, a
// small translucent control over a full screen does not clear, fill and blend a screen's worth
// of pixels every frame (fresh memory in a new screen's first frame).
void pushGroupFor(cairo_t* cr, const CALayer& layer) {
  if (auto extent = layer.drawnExtent()) clipToPixelsCovering(cr, *extent);
  cairo_push_group(cr);
  cairo_surface_t* group = cairo_get_group_target(cr);
  if (cairo_surface_get_type(group) == CAIRO_SURFACE_TYPE_IMAGE)
    gGroupPixels += static_cast<long long>(cairo_image_surface_get_width(group)) * cairo_image_surface_get_height(group);
}

void drawLayerWith(cairo_t* cr, CALayer& layer, const CGAffineTransform* toParent) {
  if (layer.isHidden()) return;
  Shown look = shownValues(layer);
  double opacity = std::clamp(look.opacity, 0.0, 1.0);
  if (opacity < 0.001) return;
  const CGAffineTransform& t = toParent ? *toParent : look.toSuper;
  // A degenerate transform (scale 0) shows nothing.
  if (std::fabs(t.a * t.d - t.b * t.c) < 1e-12) return;
  cairo_save(cr);
  CairoPaint::concat(cr, t);
  if (opacity < 0.999) pushGroupFor(cr, layer);
  drawLayerInOwnSpace(cr, layer, look);
  if (opacity < 0.999) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
  }
  cairo_restore(cr);
}

}  // namespace

long long ViewRenderer::groupPixels() { return gGroupPixels.load(); }

void ViewRenderer::drawLayer(cairo_t* cr, const std::shared_ptr<CALayer>& layer) {
  if (!layer) return;
  drawLayerWith(cr, *layer, nullptr);
}

void ViewRenderer::drawView(cairo_t* cr, const std::shared_ptr<UIView>& view) {
  if (!view) return;
  drawLayer(cr, view->layer());
}

void ViewRenderer::drawRoot(cairo_t* cr, const std::shared_ptr<UIView>& root) {
  if (!root) return;
  // Pending layout first, as the screen would before showing the frame.
  if (auto* window = dynamic_cast<UIWindow*>(root.get())) window->layoutTree();
  else root->layoutIfNeeded();
  const auto& layer = root->layer();
  // The root sits at the screen origin whatever its position; its bounds origin still shifts
  // what is drawn, and its transform applies about its centre as for any layer.
  CGAffineTransform full = layer->transformToSuperlayer();
  CGRect frame = layer->frame();
  full.tx -= frame.origin.x;
  full.ty -= frame.origin.y;
  drawLayerWith(cr, *layer, &full);
  // The process's first frame is drawn: memory for the next screens' drawings is made ready.
  static std::once_flag firstFrame;
  std::call_once(firstFrame, [] { ScaledCopies::prepareAhead(); });
}

void ViewRenderer::drawWindows(cairo_t* cr, const std::vector<std::shared_ptr<UIWindow>>& windows, CGPoint origin) {
  for (const auto& w : windows) {
    if (!w) continue;
    cairo_save(cr);
    cairo_translate(cr, w->frame().origin.x - origin.x, w->frame().origin.y - origin.y);
    drawRoot(cr, w);
    cairo_restore(cr);
  }
}

cairo_surface_t* ViewRenderer::renderToSurface(const std::shared_ptr<UIView>& root, double scale) {
  ScreenSurface frame(root ? root->frame().size : CGSizeZero, scale);
  drawRoot(frame.context(), root);
  return frame.release();
}

bool ViewRenderer::writePNG(const std::shared_ptr<UIView>& root, const std::string& path, double scale) {
  if (!root) return false;
  ScreenSurface frame(root->frame().size, scale);
  drawRoot(frame.context(), root);
  return frame.writePNG(path);
}

bool screenshot(const std::shared_ptr<UIView>& window, const std::string& path, double scale) {
  return ViewRenderer::writePNG(window, path, scale);
}
