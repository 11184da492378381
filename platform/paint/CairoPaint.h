#pragma once
// Cairo drawing primitives shared by the views' drawRect, the style painter and the renderer:
// colours (plain and pattern), rounded rectangles, images placed by gravity with stretchable caps.
#include <string>

#include "paint/PaintValues.h"
#include "quartz/CGGeometry.h"

typedef struct _cairo cairo_t;

// Where an image goes inside a rectangle.
enum class ImagePlacement {
  ScaleToFill,  // stretched to the rectangle (honours cap insets)
  AspectFit,
  AspectFill,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

class CairoPaint {
 public:
  // Sets the source to the colour (a pattern colour tiles its image from the current origin).
  // Returns false for a null colour, which draws nothing.
  static bool setSource(cairo_t* cr, const Paint& color, double alpha = 1);
  // Adds a rectangle path, with rounded corners when radius > 0 (clamped to half the short side).
  static void roundedRectPath(cairo_t* cr, CGRect rect, double radius);
  static void fillRect(cairo_t* cr, CGRect rect, const Paint& color, double radius = 0);
  // Border drawn inside the rectangle, as layers draw theirs.
  static void strokeInside(cairo_t* cr, CGRect rect, double width, const Paint& color, double radius = 0);
  // Draws the picture in the rectangle; a picture without pixels draws nothing.
  static void drawImage(cairo_t* cr, const PaintImage& image, CGRect rect, ImagePlacement placement, double alpha = 1);
  // Where drawImage puts an image of `size` inside `rect` (before clipping to rect).
  static CGRect placedRect(CGSize size, CGRect rect, ImagePlacement placement);
  // Layer contentsGravity names ("resize", "resizeAspect", "resizeAspectFill", "center", ...).
  static ImagePlacement placementForGravity(const std::string& gravity);
  // Applies an affine transform to the current matrix.
  static void concat(cairo_t* cr, const CGAffineTransform& t);
};
