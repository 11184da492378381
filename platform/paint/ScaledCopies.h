#pragma once
// Copies of one picture scaled to the pixel sizes it is drawn at, so that a picture drawn at the
// same size frame after frame is scaled once: the first frame that draws a size makes its copy and
// paints from it, and every later frame only paints the copy. Only the last few sizes are kept.
// The owner (the picture) drops its copies with it.
// Besides plain scaled copies it keeps drawings of the picture the painter makes the same way
// frame after frame (drawn turned, in nine pieces, tiled as a pattern), each under a key that
// names everything its pixels depend on.
#include <array>
#include <functional>
#include <mutex>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

class ScaledCopies {
 public:
  static constexpr std::size_t kSizes = 3;
  // Largest copy kept, in pixels (a full screen at three pixels a point fits).
  static constexpr long kMaxPixels = 1242L * 2208L;

  // What a drawing of the picture is: its kind, its size in pixels and the numbers its pixels
  // depend on (the drawing's matrix, the rectangle drawn, ...). Equal keys, equal pixels.
  struct Key {
    int kind = 0;
    int width = 0, height = 0;
    std::array<double, 8> shape{};
    bool operator==(const Key&) const = default;
  };

  ScaledCopies() = default;
  ~ScaledCopies();
  ScaledCopies(const ScaledCopies&) = delete;
  ScaledCopies& operator=(const ScaledCopies&) = delete;

  // `source` drawn at width x height pixels (bilinear, edges padded, as the paint blit draws it),
  // or null for a size too large to keep. The copy stays valid while the owner holds it: until
  // kSizes other sizes have been asked for since, or the owner goes.
  cairo_surface_t* copy(cairo_surface_t* source, int width, int height);
  // The drawing `key` names: made the first time the key is asked for, by `draw` into a new
  // transparent surface of the key's size, and handed out again after; null for a size too large
  // to keep. Kept as copy() keeps its copies, in the same few places.
  cairo_surface_t* drawing(const Key& key, const std::function<void(cairo_t*)>& draw);
  // Drawings made so far (each scaling or drawing of the picture that was kept).
  std::size_t made() const;
  // Copies made so far that are still kept.
  std::size_t kept() const;

  // `source` scaled to width x height pixels as copy() scales it; a new surface the caller destroys.
  static cairo_surface_t* scaled(cairo_surface_t* source, int width, int height);

 private:
  struct Entry {
    Key key;
    cairo_surface_t* surface;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // most recently asked first
  std::size_t made_ = 0;
};
