#pragma once
// Pictures of the screen as PNG files, written fast: a screenshot is taken while a script or a
// person waits, so it is compressed lightly (about a third of the time of the usual level, some
// 10 % larger). The file appears whole: it is written under another name and renamed. Header
// only, so that the cold-start floor program writes its frame with it without the platform.
#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace png_file_detail {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

// Cairo keeps premultiplied native-endian words; PNG wants straight R, G, B, A bytes.
inline void unpremultiply(const std::uint32_t* in, int width, bool opaque, unsigned char* out) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t v = in[x];
    unsigned a = opaque ? 255 : v >> 24;
    unsigned r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
    if (a == 0) {
      r = g = b = 0;
    } else if (a != 255) {
      r = (r * 255 + a / 2) / a;
      g = (g * 255 + a / 2) / a;
      b = (b * 255 + a / 2) / a;
    }
    out[4 * x] = static_cast<unsigned char>(r);
    out[4 * x + 1] = static_cast<unsigned char>(g);
    out[4 * x + 2] = static_cast<unsigned char>(b);
    out[4 * x + 3] = static_cast<unsigned char>(a);
  }
}

struct Picture {
  const unsigned char* data;
  int width, height, stride;
  bool opaque;
};

inline void writeRows(png_structp png, png_infop info, const Picture& p, unsigned char* row) {
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < p.height; ++y) {
    unpremultiply(reinterpret_cast<const std::uint32_t*>(p.data + static_cast<std::ptrdiff_t>(y) * p.stride), p.width,
                  p.opaque, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
}

// `row` holds one row of the picture (4 bytes a pixel).
inline bool encode(const Picture& picture, std::FILE* file, unsigned char* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here: nothing in this frame needs destroying.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  writeRows(png, info, picture, row);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace png_file_detail

class PngFile {
 public:
  // An ARGB32 or RGB24 image surface (others go through Cairo's own writer); false when the file
  // cannot be written, and then no file of that name is left.
  static bool write(cairo_surface_t* surface, const std::string& path);
};

inline bool PngFile::write(cairo_surface_t* surface, const std::string& path) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_flush(surface);
  const std::string part = path + ".part";
  bool ok = false;
  if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
      (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 ||
       cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24)) {
    std::unique_ptr<std::FILE, png_file_detail::FileCloser> file(std::fopen(part.c_str(), "wbe"));
    const png_file_detail::Picture picture{cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                          cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface),
                          cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24};
    std::vector<unsigned char> row(static_cast<std::size_t>(std::max(0, picture.width)) * 4);
    ok = file && picture.data && picture.width > 0 && picture.height > 0 && png_file_detail::encode(picture, file.get(), row.data());
    ok = file && std::fclose(file.release()) == 0 && ok;
  } else {
    ok = cairo_surface_write_to_png(surface, part.c_str()) == CAIRO_STATUS_SUCCESS;
  }
  if (ok && std::rename(part.c_str(), path.c_str()) == 0) return true;
  std::remove(part.c_str());
  return false;
}
