#pragma once
// Draws a window's view tree (its layer tree: subviews and plain sublayers in one z-order) with
// Cairo: backgrounds, corner radii, borders, shadows, clipping, opacity, transforms, contents
// images by gravity, each view's own content (text, images, drawRect) and hidden parts skipped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "quartz/CGGeometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class CALayer;
class UIView;

class ViewRenderer {
 public:
  // Draws a view and its subtree into `cr`, whose user space is the view's superview bounds
  // space (for a root view: the screen).
  static void drawView(cairo_t* cr, const std::shared_ptr<UIView>& view);
  // Draws a layer tree the same way (cr in the superlayer's bounds space).
  static void drawLayer(cairo_t* cr, const std::shared_ptr<CALayer>& layer);
  // Draws a root view (a window) at the screen origin, its bounds filling `size`.
  static void drawRoot(cairo_t* cr, const std::shared_ptr<UIView>& root);

  // A new ARGB image surface of the root's size x scale with the tree drawn on black.
  // The caller destroys it.
  static cairo_surface_t* renderToSurface(const std::shared_ptr<UIView>& root, double scale = 1);
  // Writes the root's picture as a PNG; false when it cannot be written.
  static bool writePNG(const std::shared_ptr<UIView>& root, const std::string& path, double scale = 1);

  // Draws one view's own content (after its background, before its subviews) in its bounds
  // space. The built-in drawing covers labels, buttons, image views, text fields and views
  // that draw themselves; a view class can be given its own drawer.
  using ContentDrawer = std::function<bool(cairo_t* cr, UIView& view)>;
  // Registered drawers run first, newest first; one that returns true ends the search.
  static void addContentDrawer(ContentDrawer drawer);
  static void drawContent(cairo_t* cr, UIView& view);
};

// A window (any root view) drawn to a PNG file.
bool screenshot(const std::shared_ptr<UIView>& window, const std::string& path, double scale = 1);
