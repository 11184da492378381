#pragma once
// What the screen-turn benchmarks share: a window's surface of the phone's pixels at scale 2 that
// a view tree is drawn into as the host draws it, and shown in a real window when there is a
// display (WindowHost), and the median of a run's figures.
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "render/ViewRenderer.h"
#include "WindowHost.h"

class UIView;

class WindowFrames {
 public:
  WindowFrames() : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334)) {
    // The window's surface is there before the screen comes: the first frame does not pay for
    // touching its memory.
    cairo_t* cr = cairo_create(surface_);
    cairo_paint(cr);
    cairo_destroy(cr);
    WindowHost::shared();
  }
  ~WindowFrames() { cairo_surface_destroy(surface_); }
  WindowFrames(const WindowFrames&) = delete;
  WindowFrames& operator=(const WindowFrames&) = delete;
  void draw(const std::shared_ptr<UIView>& root) {
    if (WindowHost::show(root, {375, 667}, 2)) return;
    cairo_t* cr = cairo_create(surface_);
    cairo_scale(cr, 2, 2);
    ViewRenderer::drawRoot(cr, root);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }

 private:
  cairo_surface_t* surface_;
};

inline double medianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
