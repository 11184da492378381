#pragma once
// Copies of one picture scaled to the pixel sizes it is drawn at, so that a picture drawn at the
// same size frame after frame is scaled once. A size gets its copy the second time it is asked for
// (a video frame or a picture drawn once is never copied), and only the last few sizes are kept.
// The owner (the picture) drops its copies with it.
#include <mutex>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

class ScaledCopies {
 public:
  static constexpr std::size_t kSizes = 3;
  // Largest copy kept, in pixels (a full screen at three pixels a point fits).
  static constexpr long kMaxPixels = 1242L * 2208L;

  ScaledCopies() = default;
  ~ScaledCopies();
  ScaledCopies(const ScaledCopies&) = delete;
  ScaledCopies& operator=(const ScaledCopies&) = delete;

  // `source` drawn at width x height pixels (bilinear, edges padded, as the paint blit draws it),
  // or null while the size has been asked for only once. The copy stays valid while the owner
  // holds it: until kSizes other sizes have been asked for since, or the owner goes.
  cairo_surface_t* copy(cairo_surface_t* source, int width, int height);
  // Copies made so far that are still kept.
  std::size_t kept() const;

 private:
  struct Entry {
    int width, height;
    cairo_surface_t* surface;  // null: asked for once
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // most recently asked first
};
