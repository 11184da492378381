/*
 * Converts between PNG and the in-memory bitmap (8-bit grey or straight-alpha RGBA), and makes
 * grey, RGBA and cropped copies. Both PNG readers pass Cairo's loaded surface to fromSurface,
 * which flattens it onto white and unpacks Cairo's 32-bit pixel words into RGBA bytes. pngData
 * packs the bytes back into a premultiplied ARGB32 surface and streams the PNG into a string,
 * which writePNG then writes to disk. Pixels are indexed as (y * width + x) * channels throughout.
 */
#include "PixelImage.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace {

// Takes ownership of `loaded` and destroys it on every path, so callers pass the create call's
// result straight in. A failed load, such as a missing file or bytes that are not PNG, yields
// nullopt.
std::optional<PixelImage> fromSurface(cairo_surface_t* loaded) {
  if (!loaded || cairo_surface_status(loaded) != CAIRO_STATUS_SUCCESS) {
    if (loaded) cairo_surface_destroy(loaded);
    return std::nullopt;
  }
  int w = cairo_image_surface_get_width(loaded);
  int h = cairo_image_surface_get_height(loaded);
  // Draw onto white ARGB32, whatever the PNG's own format.
  cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(argb);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, loaded, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(argb);
  PixelImage image = PixelImage::rgba(w, h);
  const unsigned char* data = cairo_image_surface_get_data(argb);
  int stride = cairo_image_surface_get_stride(argb);
  auto& out = image.pixels();
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = row[x];  // opaque after painting on white
      std::size_t i = (std::size_t(y) * w + x) * 4;
      // Cairo's ARGB32 word holds alpha in the top byte, then red, green and blue. Since alpha is
      // 255 here, the premultiplied channels equal the straight ones.
      out[i] = std::uint8_t(p >> 16);
      out[i + 1] = std::uint8_t(p >> 8);
      out[i + 2] = std::uint8_t(p);
      out[i + 3] = 255;
    }
  }
  cairo_surface_destroy(argb);
  cairo_surface_destroy(loaded);
  return image;
}

// A cursor over the PNG bytes for readChunk. The string is borrowed and must outlive the read.
struct ReadState {
  const std::string* bytes;
  std::size_t offset;
};

cairo_status_t readChunk(void* closure, unsigned char* data, unsigned int length) {
  auto* state = static_cast<ReadState*>(closure);
  // Cairo asks for exact lengths, so a request running past the end is a read error rather than a
  // short read. A truncated PNG therefore fails the whole load.
  if (state->offset + length > state->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, state->bytes->data() + state->offset, length);
  state->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

// Appends each block Cairo writes to the output string and never reports failure.
cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PixelImage PixelImage::grey(int width, int height, std::uint8_t shade) {
  PixelImage image;
  // Negative sizes become 0, giving an empty image with no pixels.
  image.width_ = std::max(0, width);
  image.height_ = std::max(0, height);
  image.channels_ = 1;
  image.pixels_.assign(std::size_t(image.width_) * image.height_, shade);
  return image;
}

PixelImage PixelImage::rgba(int width, int height) {
  PixelImage image;
  image.width_ = std::max(0, width);
  image.height_ = std::max(0, height);
  image.channels_ = 4;
  // Four zero bytes per pixel, which is transparent black.
  image.pixels_.assign(std::size_t(image.width_) * image.height_ * 4, 0);
  return image;
}

std::optional<PixelImage> PixelImage::readPNG(const std::string& path) {
  return fromSurface(cairo_image_surface_create_from_png(path.c_str()));
}

std::optional<PixelImage> PixelImage::fromPNGData(const std::string& bytes) {
  ReadState state{&bytes, 0};
  return fromSurface(cairo_image_surface_create_from_png_stream(readChunk, &state));
}

std::string PixelImage::pngData() const {
  // An empty image yields no bytes, which writePNG treats as failure.
  if (empty()) return {};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width_; ++x) {
      std::uint32_t r, g, b, a;
      if (channels_ == 1) {
        r = g = b = pixels_[std::size_t(y) * width_ + x];
        a = 255;
      } else {
        std::size_t i = (std::size_t(y) * width_ + x) * 4;
        // Example: straight (200, 100, 0, 128) becomes premultiplied (100, 50, 0) with alpha 128,
        // the integer division truncating.
        a = pixels_[i + 3];
        // Cairo keeps premultiplied colour.
        r = pixels_[i] * a / 255;
        g = pixels_[i + 1] * a / 255;
        b = pixels_[i + 2] * a / 255;
      }
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // Required after writing the surface's memory directly, before Cairo reads it.
  cairo_surface_mark_dirty(surface);
  std::string out;
  cairo_status_t status = cairo_surface_write_to_png_stream(surface, writeChunk, &out);
  cairo_surface_destroy(surface);
  // A failed encode returns an empty string rather than partial bytes.
  return status == CAIRO_STATUS_SUCCESS ? out : std::string();
}

bool PixelImage::writePNG(const std::string& path) const {
  std::string bytes = pngData();
  if (bytes.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is evaluated first, so the file is closed even when the write fell short.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

std::uint8_t PixelImage::greyAt(int x, int y) const {
  // Points outside the image read as white, matching the white that transparent parts are
  // composited onto.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 255;
  if (channels_ == 1) return pixels_[std::size_t(y) * width_ + x];
  std::size_t i = (std::size_t(y) * width_ + x) * 4;
  unsigned a = pixels_[i + 3];
  // Integer luma with weights 299/587/114, which sum to 1000. For example, opaque (255, 0, 0)
  // gives 76.
  unsigned lum = (299u * pixels_[i] + 587u * pixels_[i + 1] + 114u * pixels_[i + 2]) / 1000u;
  // Composites over white: alpha 0 gives 255 whatever the colour, and alpha 255 leaves the luma
  // unchanged.
  return std::uint8_t((lum * a + 255u * (255u - a)) / 255u);
}

PixelImage PixelImage::toGrey() const {
  // A grey image comes back as a plain copy.
  if (channels_ == 1) return *this;
  PixelImage out = grey(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.pixels_[std::size_t(y) * width_ + x] = greyAt(x, y);
  return out;
}

PixelImage PixelImage::toRGBA() const {
  if (channels_ == 4) return *this;
  PixelImage out = rgba(width_, height_);
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    // Each grey byte fills red, green and blue, and alpha is set opaque.
    out.pixels_[i * 4] = out.pixels_[i * 4 + 1] = out.pixels_[i * 4 + 2] = pixels_[i];
    out.pixels_[i * 4 + 3] = 255;
  }
  return out;
}

PixelImage PixelImage::cropped(int x, int y, int width, int height) const {
  // Both corners are clamped into the image and a negative width or height counts as 0. On a 10x10
  // image, cropped(8, -2, 5, 5) keeps columns 8–9 and rows 0–2, a 2x3 result; a rectangle wholly
  // outside gives an empty image.
  int x0 = std::clamp(x, 0, width_), y0 = std::clamp(y, 0, height_);
  int x1 = std::clamp(x + std::max(0, width), 0, width_), y1 = std::clamp(y + std::max(0, height), 0, height_);
  PixelImage out = channels_ == 1 ? grey(x1 - x0, y1 - y0) : rgba(x1 - x0, y1 - y0);
  std::size_t rowBytes = std::size_t(out.width_) * channels_;
  for (int row = y0; row < y1; ++row) {
    // Rows carry no padding, so each cropped row is a single copy of width * channels bytes.
    std::memcpy(out.pixels_.data() + std::size_t(row - y0) * rowBytes,
                pixels_.data() + (std::size_t(row) * width_ + x0) * channels_, rowBytes);
  }
  return out;
}
