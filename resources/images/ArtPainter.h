// Draws the app's pictures: one look for the whole app (a small palette, rounded shapes, a friendly
// type scale) and one drawing rule for each kind of picture. Icons come from the packaged icon
// font, the few pictorial ones from the colour emoji font or simple drawn figures; no picture ever
// shows its own name. Drawn with Cairo and Pango, so the same fonts give the same pixels everywhere.
#pragma once

#include <cairo.h>

#include <string>
#include <utility>
#include <vector>

#include "ArtManifest.h"

class ArtPainter {
 public:
  // The picture at `scale` pixels a point (width × scale by height × scale pixels). The caller
  // destroys the surface.
  static cairo_surface_t* draw(const ArtSpec& spec, double scale);

  // The font families the pictures are drawn with that are not installed, each named with the
  // Debian package that brings it; empty when all are there.
  static std::vector<std::string> missingFonts();

  // Whether Pango knows the family (exact name, any case).
  static bool hasFontFamily(const std::string& family);

  // Every picture with its name under it on one sheet, for people reviewing the set.
  static cairo_surface_t* contactSheet(const std::vector<std::pair<std::string, cairo_surface_t*>>& pictures);
};
