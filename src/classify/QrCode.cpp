/*
 * Draws a text's QR code into a cairo ARGB32 surface, copying the generator's grey levels pixel by
 * pixel, and wraps the surface in a UIImage.
 */
#include "QrCode.h"

#include <cairo.h>

#include "capture/QRCodeGenerator.h"
#include "uikit/UIImage.h"

std::shared_ptr<UIImage> QrCode::makeQRCodeForString(const std::string& text) {
  constexpr int kSide = 300;
  // Error-correction level 'M', requested at 300 per side. Null from the generator is passed
  // straight on.
  auto code = QRCodeGenerator::imageForText(text, 'M', kSide);
  if (!code) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, code->width(), code->height());
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < code->height(); ++y) {
    // Rows are addressed by the surface's stride, which may be larger than width × 4 bytes.
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < code->width(); ++x) {
      std::uint32_t v = code->greyAt(x, y);
      // The grey level is copied into red, green and blue with full alpha, e.g. 0 gives 0xFF000000
      // (black) and 255 gives 0xFFFFFFFF (white).
      row[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
    }
  }
  // Cairo must be told about pixels written directly into its buffer before it draws from them.
  cairo_surface_mark_dirty(surface);
  auto image = std::make_shared<UIImage>(surface);
  cairo_surface_destroy(surface);  // the image holds its own reference
  return image;
}
