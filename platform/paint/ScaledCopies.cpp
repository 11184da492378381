#include "paint/ScaledCopies.h"

#include <cairo.h>

#include <cstdint>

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
  // An opaque picture's copies are kept without alpha: drawing them is a plain copy of pixels.
  return drawing(key, source, [&](cairo_t* cr) {
    cairo_surface_t* s = scaled(source, width, height);
    if (!s) return;
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_surface_destroy(s);
  });
}

cairo_surface_t* ScaledCopies::drawing(const Key& key, cairo_surface_t* opaqueIf,
                                       const std::function<void(cairo_t*)>& draw, bool onlyIfOpaque) {
  if (key.width <= 0 || key.height <= 0 || long(key.width) * key.height > kMaxPixels) return nullptr;
  std::lock_guard lock(mutex_);
  if (onlyIfOpaque && opaque_ && !*opaque_) return nullptr;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!(entries_[i].key == key)) continue;
    Entry e = entries_[i];
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    if (!e.surface) {
      const bool opaque = opaqueIf && opaqueLocked(opaqueIf);
      if (onlyIfOpaque && !opaque) return nullptr;
      e.surface = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, key.width, key.height);
      cairo_t* cr = cairo_create(e.surface);
      draw(cr);
      cairo_destroy(cr);
      cairo_surface_flush(e.surface);
    }
    entries_.insert(entries_.begin(), e);
    return e.surface;
  }
  entries_.insert(entries_.begin(), Entry{key, nullptr});
  if (entries_.size() > kSizes) {
    if (entries_.back().surface) cairo_surface_destroy(entries_.back().surface);
    entries_.pop_back();
  }
  return nullptr;
}

bool ScaledCopies::opaqueLocked(cairo_surface_t* source) {
  if (opaque_) return *opaque_;
  bool all = false;
  if (source && cairo_surface_get_type(source) == CAIRO_SURFACE_TYPE_IMAGE) {
    const cairo_format_t format = cairo_image_surface_get_format(source);
    if (format == CAIRO_FORMAT_RGB24) {
      all = true;
    } else if (format == CAIRO_FORMAT_ARGB32) {
      cairo_surface_flush(source);
      const unsigned char* data = cairo_image_surface_get_data(source);
      const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
      const int stride = cairo_image_surface_get_stride(source);
      all = data && w > 0 && h > 0;
      for (int y = 0; all && y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x)
          if ((row[x] >> 24) != 0xff) {
            all = false;
            break;
          }
      }
    }
  }
  opaque_ = all;
  return all;
}

std::size_t ScaledCopies::kept() const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (auto& e : entries_) n += e.surface != nullptr;
  return n;
}
