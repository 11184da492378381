#pragma once
// A plain bitmap: 8-bit grey or 8-bit RGBA (straight alpha), rows without padding. Read from and
// written to PNG through Cairo. The camera's frames and made QR codes are PixelImages.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PixelImage {
 public:
  PixelImage() = default;
  // A grey image of one shade, or an RGBA image (all transparent black).
  static PixelImage grey(int width, int height, std::uint8_t shade = 255);
  static PixelImage rgba(int width, int height);

  // PNG from a file or from bytes; nullopt when unreadable. Transparent parts read as white.
  static std::optional<PixelImage> readPNG(const std::string& path);
  static std::optional<PixelImage> fromPNGData(const std::string& bytes);
  // Empty / false on failure.
  std::string pngData() const;
  bool writePNG(const std::string& path) const;

  int width() const { return width_; }
  int height() const { return height_; }
  int channels() const { return channels_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::vector<std::uint8_t>& pixels() { return pixels_; }

  // Luminance of a pixel (composited over white).
  std::uint8_t greyAt(int x, int y) const;
  PixelImage toGrey() const;
  PixelImage toRGBA() const;
  // The part inside the rectangle (clamped to the image).
  PixelImage cropped(int x, int y, int width, int height) const;

 private:
  int width_ = 0;
  int height_ = 0;
  int channels_ = 1;
  std::vector<std::uint8_t> pixels_;
};
