#pragma once
// A bitmap image (premultiplied ARGB), found by name in the app package, read from PNG/JPEG files
// or bytes, or drawn. Its size is in points: a picture of the package named "<name>@2x.png" has two
// pixels a point (scale 2), every other image one. Stretchable images keep their cap insets for drawing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "paint/PaintValues.h"
#include "quartz/CGGeometry.h"

typedef struct _cairo_surface cairo_surface_t;
class ScaledCopies;
class UIColor;

class UIImage : public std::enable_shared_from_this<UIImage> {
 public:
  // Takes a reference on the surface (an image surface).
  explicit UIImage(cairo_surface_t* surface, std::string name = {});
  ~UIImage();
  UIImage(const UIImage&) = delete;
  UIImage& operator=(const UIImage&) = delete;

  // Looks up "<name>.png", then "<name>@2x.png" (or the name as given when it has an extension,
  // then its @2x form) in the app package; on a screen of two pixels a point or more the @2x file
  // comes first. Null when missing or unreadable. A picture the build left ready to draw beside its
  // file ("<file>.pixels") is mapped as it is, not decoded. Which file a name resolves to is remembered,
  // a miss too (the package does not change while the app runs): a later look-up opens no file that
  // is not there. The decoded pictures most recently asked for stay in a cache of cacheLimit()
  // bytes of pixels even when nothing else holds them (with the copies drawn from them), so the
  // next screen that shows them neither reads nor decodes nor scales them again; a picture still
  // held elsewhere is found however many have been asked for since.
  static std::shared_ptr<UIImage> imageNamed(const std::string& name);
  static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
  static std::shared_ptr<UIImage> imageWithData(const std::string& bytes);
  // Where imageNamed looks (the generated package first, then extra folders); tests may add one.
  static void addSearchPath(const std::string& folder);
  static void removeSearchPath(const std::string& folder);
  // Forgets loaded images and resolved names.
  static void clearCache();
  // The bytes of pixels the cache of imageNamed keeps; a smaller limit lets go of the pictures
  // asked for longest ago at once.
  static std::size_t cacheLimit();
  static void setCacheLimit(std::size_t bytes);
  // Pictures imageNamed has loaded since the process started, read and decoded or mapped ready to
  // draw (what a screen costs, for tests).
  static unsigned long long namedDecodes();

  // A transparent image of the size (an empty image has size 0 x 0).
  static std::shared_ptr<UIImage> emptyImage(CGSize size = {});
  // A rectangle filled with the colour.
  static std::shared_ptr<UIImage> imageWithColor(const std::shared_ptr<UIColor>& color, CGSize size);

  // In points: the pixels divided by the scale.
  CGSize size() const;
  // Pixels a point.
  double scale() const { return scale_; }
  const std::string& name() const { return name_; }
  cairo_surface_t* surface() const { return surface_; }
  // The picture's pixels scaled to the sizes it is drawn at (the painter's cache; goes with the image).
  ScaledCopies& scaledCopies() const { return *copies_; }
  // What the painter draws it with; unowned: PaintImage(image) keeps the image alive with it.
  PaintImage paintImage() const;

  // Stretchable: the middle stretches, caps stay.
  std::shared_ptr<UIImage> stretchableImageWithLeftCapWidth(int left, int top) const;
  std::shared_ptr<UIImage> resizableImageWithCapInsets(UIEdgeInsets insets) const;
  const std::optional<UIEdgeInsets>& capInsets() const { return capInsets_; }

  // Redrawn at the size, stretched, scale 1, with alpha.
  std::shared_ptr<UIImage> resizedTo(CGSize size) const;

  // Encodings; empty on failure. Quality 0...1.
  std::string pngData() const;
  std::string jpegData(double quality) const;

  // Colour of one pixel (un-premultiplied; x and y in pixels), for tests and the driver.
  struct Pixel { int r, g, b, a; };
  Pixel pixelAt(int x, int y) const;

 private:
  cairo_surface_t* surface_ = nullptr;
  std::string name_;
  double scale_ = 1;
  std::optional<UIEdgeInsets> capInsets_;
  std::unique_ptr<ScaledCopies> copies_;
};

// Encoders in the platform's free-function form.
std::string UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);
std::string UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double quality);
