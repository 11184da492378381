#pragma once
// Where one frame of the screen is drawn, for the desktop window and for screenshots alike: a
// Cairo context on an ARGB surface (the window's own pixels, or a new image), cleared to black
// (the screen behind the windows, as on the phone) and scaled from points to pixels.
#include <string>

#include "quartz/CGGeometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

class ScreenSurface {
 public:
  // A new image of `points` x `scale` pixels (at least 1 x 1).
  ScreenSurface(CGSize points, double scale);
  // Over pixels someone else owns (width x height, `stride` bytes a row), kept alive meanwhile.
  ScreenSurface(unsigned char* pixels, int width, int height, int stride, double scale);
  ~ScreenSurface();
  ScreenSurface(const ScreenSurface&) = delete;
  ScreenSurface& operator=(const ScreenSurface&) = delete;

  // The context, its user space in points with the screen's top-left at the origin.
  cairo_t* context() const { return cr_; }
  // Finishes drawing and hands the surface over (the caller destroys it).
  cairo_surface_t* release();
  // Finishes drawing and writes the picture as a PNG; false when it cannot be written.
  bool writePNG(const std::string& path);

 private:
  void begin(double scale);
  void finish();

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};
