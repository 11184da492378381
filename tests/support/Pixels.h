/*
 * Wraps a Cairo image surface for pixel checks in tests. at() reads one pixel, and colours() and
 * ink() scan a rectangle through it, to tell a flat area from drawn content and to find where that
 * content lies.
 */
#pragma once
// Reading rendered pictures in tests: pixels of Cairo image surfaces and PNG files.
#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <set>
#include <string>

struct Rgb {
  int r = 0, g = 0, b = 0;
  // Each channel must be within tolerance on its own: (100,100,100) is near (106,94,100) at 6 but
  // not near (107,100,100).
  bool near(const Rgb& o, int tolerance = 6) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance && std::abs(b - o.b) <= tolerance;
  }
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

class Picture {
 public:
  // Copies share the surface, which is destroyed with the last copy; the flush makes pending
  // drawing visible in the pixel data.
  explicit Picture(cairo_surface_t* surface) : surface_(surface, cairo_surface_destroy) { cairo_surface_flush(surface); }
  // On a failed load Cairo returns a surface in an error state rather than null, and ok() reports
  // it.
  static Picture fromPNG(const std::string& path) { return Picture(cairo_image_surface_create_from_png(path.c_str())); }

  bool ok() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface_.get()); }
  int height() const { return cairo_image_surface_get_height(surface_.get()); }

  // Colour over black of the pixel (the screen is opaque).
  Rgb at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    int stride = cairo_image_surface_get_stride(surface_.get());
    // Cairo keeps each pixel as a native 32-bit word with red in bits 16-23: 0xFF8040C0 reads as
    // rgb(128,64,192). x and y must lie inside the surface.
    std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
  }
  // How many different colours the rectangle holds (1 = flat).
  std::size_t colours(int x0, int y0, int w, int h) const {
    std::set<std::uint32_t> seen;
    // Only the right and bottom edges are clipped, so x0 and y0must not be negative.
    for (int y = y0; y < y0 + h && y < height(); ++y)
      for (int x = x0; x < x0 + w && x < width(); ++x) {
        Rgb c = at(x, y);
        seen.insert((c.r << 16) | (c.g << 8) | c.b);
      }
    return seen.size();
  }
  // Pixels in the rectangle far from `background` (ink), and their bounding box.
  struct Ink {
    // With no ink, count stays 0 and each minimum exceeds its maximum, so the box means nothing
    // then.
    int count = 0, minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    // Ink spanning x 10 to 21 gives midX 15.5.
    double midX() const { return (minX + maxX) / 2.0; }
  };
  Ink ink(int x0, int y0, int w, int h, const Rgb& background, int tolerance = 40) const {
    Ink out;
    for (int y = std::max(0, y0); y < y0 + h && y < height(); ++y)
      for (int x = std::max(0, x0); x < x0 + w && x < width(); ++x) {
        if (at(x, y).near(background, tolerance)) continue;
        ++out.count;
        out.minX = std::min(out.minX, x);
        out.maxX = std::max(out.maxX, x);
        out.minY = std::min(out.minY, y);
        out.maxY = std::max(out.maxY, y);
      }
    return out;
  }

 private:
  std::shared_ptr<cairo_surface_t> surface_;
};
