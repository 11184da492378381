#pragma once
// Writes 8-bit grey PNG pictures without a compression library (stored deflate blocks).
#include <cstdint>
#include <string>
#include <vector>

class PngWriter {
 public:
  // `pixels` holds width * height grey levels, row by row.
  static std::string grey(int width, int height, const std::vector<std::uint8_t>& pixels);
};
