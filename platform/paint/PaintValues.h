#pragma once
// The values the painter draws with, so that it needs nothing of the views above it: a picture
// (its pixels with what drawing them takes), a colour (plain or a tiled picture) and the border
// styles of a text field. A view's own image and colour objects convert to them implicitly: an
// object with `PaintImage paintImage() const` or `PaintColor paintColor() const`, held by shared_ptr,
// can be passed wherever the painter takes one of these (a null pointer draws nothing).
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>

#include "quartz/CGGeometry.h"

typedef struct _cairo_surface cairo_surface_t;
class ScaledCopies;

// A picture to draw: an image surface of `scale` pixels a point, `size` in points, the caps that
// stay unstretched, and where its scaled copies are kept. `owner` keeps the surface and the copies
// alive while the picture is held. A picture given without pixels draws nothing but still counts
// as given (a bar's empty shadow picture hides its hairline).
struct PaintImage {
  cairo_surface_t* surface = nullptr;
  double scale = 1;
  CGSize size{};
  std::optional<UIEdgeInsets> capInsets;
  ScaledCopies* copies = nullptr;
  std::shared_ptr<const void> owner;

  PaintImage() = default;
  PaintImage(std::nullptr_t) {}
  template <class T>
    requires requires(const T& t) {
      { t.paintImage() } -> std::convertible_to<PaintImage>;
    }
  PaintImage(const std::shared_ptr<T>& source) {
    if (!source) return;
    *this = source->paintImage();
    owner = source;
  }

  // Given at all (with or without pixels).
  explicit operator bool() const { return surface != nullptr || owner != nullptr; }
};

// A colour with components in 0...1, or a pattern tiling a picture.
struct PaintColor {
  double red = 0, green = 0, blue = 0, alpha = 1;
  std::optional<PaintImage> pattern;

  static PaintColor rgba(double r, double g, double b, double a = 1) { return {r, g, b, a, std::nullopt}; }
  bool isClear() const { return !pattern && alpha <= 0; }
};

// A colour the painter is handed: a colour, or none (draws nothing).
class Paint {
 public:
  Paint() = default;
  Paint(std::nullptr_t) {}
  Paint(const PaintColor& color) : color_(color) {}
  template <class T>
    requires requires(const T& t) {
      { t.paintColor() } -> std::convertible_to<PaintColor>;
    }
  Paint(const std::shared_ptr<T>& source) {
    if (source) color_ = source->paintColor();
  }

  explicit operator bool() const { return color_.has_value(); }
  const PaintColor& operator*() const { return *color_; }
  const PaintColor* operator->() const { return &*color_; }

 private:
  std::optional<PaintColor> color_;
};

// How a text field's border is drawn.
enum class FieldBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
