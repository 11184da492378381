#pragma once
// Encodes 8-bit grey or RGBA pictures as PNG (libpng).
#include <cstdint>
#include <string>
#include <vector>

class PngWriter {
 public:
  // `pixels` holds width * height grey levels, row by row.
  static std::string grey(int width, int height, const std::vector<std::uint8_t>& pixels);
  // `pixels` holds width * height * 4 bytes (R, G, B, A), row by row.
  static std::string rgba(int width, int height, const std::vector<std::uint8_t>& pixels);
  // The QR code of `text` (8-bit bytes, level M) with a quiet zone of 4 modules, 8 pixels a
  // module, black on white; "" when it cannot be made.
  static std::string qrCode(const std::string& text);
  // zlib's CRC-32 of the bytes: a stable hash for picking a picture's colours from its name.
  static std::uint32_t crc32(const std::string& bytes);

 private:
  static std::string encode(int width, int height, int channels, const std::vector<std::uint8_t>& pixels);
};
