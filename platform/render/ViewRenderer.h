#pragma once
// Draws a window's view tree (its layer tree: subviews and plain sublayers in one z-order) with
// Cairo. It walks the tree and does what layers do: backgrounds, corner radii, borders, shadows,
// clipping, opacity, transforms, contents images by gravity, hidden parts skipped. What a view
// shows of its own it paints itself, in drawRect, called here with the current context set.
#include <memory>
#include <string>
#include <vector>

#include "quartz/CGGeometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class CALayer;
class UIView;
class UIWindow;

class ViewRenderer {
 public:
  // Draws a view and its subtree into `cr`, whose user space is the view's superview bounds
  // space (for a root view: the screen).
  static void drawView(cairo_t* cr, const std::shared_ptr<UIView>& view);
  // Draws a layer tree the same way (cr in the superlayer's bounds space).
  static void drawLayer(cairo_t* cr, const std::shared_ptr<CALayer>& layer);
  // Draws a root view (a window) at the context's origin.
  static void drawRoot(cairo_t* cr, const std::shared_ptr<UIView>& root);
  // Draws windows back to front, each at its frame; `origin` is the screen point at the
  // context's origin.
  static void drawWindows(cairo_t* cr, const std::vector<std::shared_ptr<UIWindow>>& windows, CGPoint origin = {});

  // Pixels of the groups translucent layers were drawn in, so far (each drawn into a group of its
  // own, then blended through its opacity).
  static long long groupPixels();

  // A new ARGB image surface of the root's size x scale with the tree drawn on black.
  // The caller destroys it.
  static cairo_surface_t* renderToSurface(const std::shared_ptr<UIView>& root, double scale = 1);
  // Writes the root's picture as a PNG; false when it cannot be written.
  static bool writePNG(const std::shared_ptr<UIView>& root, const std::string& path, double scale = 1);
};

// A window (any root view) drawn to a PNG file.
bool screenshot(const std::shared_ptr<UIView>& window, const std::string& path, double scale = 1);
