/*
 * Owns a Cairo image surface and the one context that draws on it. Either constructor creates the
 * surface and calls begin, which clears to opaque black and scales points to pixels. finish must
 * run before the pixels are read; release, writePNG and the destructor all call it.
 */
#include "render/ScreenSurface.h"

#include "render/PngFile.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

ScreenSurface::ScreenSurface(CGSize points, double scale) {
  // Sizes round to whole pixels and never drop below 1, so 0.2 points at scale 2 becomes 1 pixel.
  int w = std::max(1, static_cast<int>(std::lround(points.width * scale)));
  int h = std::max(1, static_cast<int>(std::lround(points.height * scale)));
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  begin(scale);
}

ScreenSurface::ScreenSurface(unsigned char* pixels, int width, int height, int stride, double scale) {
  surface_ = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
  begin(scale);
}

ScreenSurface::~ScreenSurface() {
  finish();
  if (surface_) cairo_surface_destroy(surface_);
}

void ScreenSurface::begin(double scale) {
  cr_ = cairo_create(surface_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_paint(cr_);
  cairo_scale(cr_, scale, scale);
}

void ScreenSurface::finish() {
  if (!cr_) return;
  cairo_destroy(cr_);
  cr_ = nullptr;
  // The context is destroyed before the flush, so the pixel memory is current for direct reads
  // such as the PNG writer's. A second call returns at once because cr_ is null.
  cairo_surface_flush(surface_);
}

cairo_surface_t* ScreenSurface::release() {
  finish();
  cairo_surface_t* out = surface_;
  // Emptied so the destructor does not destroy a surface the caller now owns; a later writePNG
  // returns false.
  surface_ = nullptr;
  return out;
}

bool ScreenSurface::writePNG(const std::string& path) {
  finish();
  return surface_ && PngFile::write(surface_, path);
}
