#include "paint/ScaledCopies.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <list>

namespace {

// The pixels of kept drawings that went (with their picture, or pushed out by other sizes) wait
// here for the next drawing of a size they hold: memory a process touches for the first time is
// costly, and a new screen's drawings are made in its first frame, mostly at the sizes of the
// screen before it.
class PixelPool {
 public:
  static PixelPool& shared() {
    static PixelPool* pool = new PixelPool;  // outlives every picture
    return *pool;
  }
  // A transparent surface of the size, on pixels from the pool where some fit.
  cairo_surface_t* surface(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    Block* block = nullptr;
    {
      std::lock_guard lock(mutex_);
      for (auto it = free_.begin(); it != free_.end(); ++it) {
        // Not much larger than asked: a small drawing does not hold a screen's worth of pixels.
        if (it->bytes >= bytes && it->bytes <= bytes + bytes / 2) {
          block = new Block(*it);
          held_ -= it->bytes;
          free_.erase(it);
          break;
        }
      }
    }
    if (block) {
      std::memset(block->pixels, 0, bytes);
    } else {
      void* pixels = std::calloc(bytes, 1);
      if (!pixels) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      block = new Block{pixels, bytes};
    }
    cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(block->pixels),
                                                             CAIRO_FORMAT_ARGB32, width, height, stride);
    cairo_surface_set_user_data(s, &key_, block, [](void* b) { shared().giveBack(static_cast<Block*>(b)); });
    return s;
  }

 private:
  struct Block {
    void* pixels;
    std::size_t bytes;
  };
  // Keeps the newest blocks within kLimit bytes.
  void giveBack(Block* block) {
    std::list<Block> gone;
    {
      std::lock_guard lock(mutex_);
      free_.push_front(*block);
      held_ += block->bytes;
      while (held_ > kLimit && !free_.empty()) {
        held_ -= free_.back().bytes;
        gone.splice(gone.end(), free_, std::prev(free_.end()));
      }
    }
    delete block;
    for (auto& b : gone) std::free(b.pixels);
  }
  static constexpr std::size_t kLimit = 24u << 20;
  std::mutex mutex_;
  std::list<Block> free_;
  std::size_t held_ = 0;
  cairo_user_data_key_t key_{};
};

}  // namespace

ScaledCopies::~ScaledCopies() {
  for (auto& e : entries_)
    if (e.surface) cairo_surface_destroy(e.surface);
}

cairo_surface_t* ScaledCopies::scaled(cairo_surface_t* source, int width, int height) {
  const int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
  if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(out);
  cairo_scale(cr, double(width) / sw, double(height) / sh);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out);
  return out;
}

cairo_surface_t* ScaledCopies::copy(cairo_surface_t* source, int width, int height) {
  if (!source) return nullptr;
  Key key;
  key.width = width;
  key.height = height;
  // Scaled straight into the copy, as scaled() scales.
  return drawing(key, [&](cairo_t* cr) {
    const int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
    if (sw <= 0 || sh <= 0) return;
    cairo_scale(cr, double(width) / sw, double(height) / sh);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
  });
}

cairo_surface_t* ScaledCopies::drawing(const Key& key, const std::function<void(cairo_t*)>& draw) {
  if (key.width <= 0 || key.height <= 0 || long(key.width) * key.height > kMaxPixels) return nullptr;
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!(entries_[i].key == key)) continue;
    Entry e = entries_[i];
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    entries_.insert(entries_.begin(), e);
    return e.surface;
  }
  Entry e{key, PixelPool::shared().surface(key.width, key.height)};
  cairo_t* cr = cairo_create(e.surface);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(e.surface);
  ++made_;
  entries_.insert(entries_.begin(), e);
  if (entries_.size() > kSizes) {
    cairo_surface_destroy(entries_.back().surface);
    entries_.pop_back();
  }
  return e.surface;
}

std::size_t ScaledCopies::kept() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::size_t ScaledCopies::made() const {
  std::lock_guard lock(mutex_);
  return made_;
}
