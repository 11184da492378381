/*
 * Encodes text with libqrencode and rasterises its module matrix into a grey PixelImage on white,
 * freeing each symbol after use.
 */
#include "QRCodeGenerator.h"

#include <qrencode.h>

namespace {
QRecLevel toLevel(char level) {
  switch (level) {
    case 'L': return QR_ECLEVEL_L;
    case 'Q': return QR_ECLEVEL_Q;
    case 'H': return QR_ECLEVEL_H;
    default: return QR_ECLEVEL_M;
  }
}
// Empty text is refused before the library is called. Version 0 lets the library choose the
// smallest version that fits.
QRcode* encode(const std::string& text, char level) {
  if (text.empty()) return nullptr;
  return QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, toLevel(level));
}
}  // namespace

int QRCodeGenerator::moduleCount(const std::string& text, char level) {
  QRcode* code = encode(text, level);
  if (!code) return 0;
  int n = code->width;
  QRcode_free(code);
  return n;
}

std::optional<PixelImage> QRCodeGenerator::imageForText(const std::string& text, char level, int size,
                                                        int quietZoneModules) {
  QRcode* code = encode(text, level);
  if (!code) return std::nullopt;
  int modules = code->width;
  int total = modules + 2 * quietZoneModules;
  if (size < total) size = total;
  PixelImage image = PixelImage::grey(size, size, 255);
  auto& pixels = image.pixels();
  for (int y = 0; y < size; ++y) {
    // Integer scaling maps pixels to modules. For example, 21 modules plus a quiet zone of 4 give
    // 29, so at size 300 each module spans 10 or 11 pixels.
    int my = y * total / size - quietZoneModules;
    if (my < 0 || my >= modules) continue;
    for (int x = 0; x < size; ++x) {
      int mx = x * total / size - quietZoneModules;
      if (mx < 0 || mx >= modules) continue;
      // Bit 0 of a module byte marks a dark module.
      if (code->data[my * modules + mx] & 1) pixels[std::size_t(y) * size + x] = 0;
    }
  }
  QRcode_free(code);
  return image;
}
