#include "paint/ScaledCopies.h"

#include <cairo.h>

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
  return drawing(key, [&](cairo_t* cr) {
    cairo_surface_t* s = scaled(source, width, height);
    if (!s) return;
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_surface_destroy(s);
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
  Entry e{key, cairo_image_surface_create(CAIRO_FORMAT_ARGB32, key.width, key.height)};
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
