/*
 * Encodes pixel buffers as PNG bytes in memory with libpng. grey and rgba pass a channel count to
 * encode, which checks the buffer size, points libpng's output at a std::string and lets writeRows
 * write the picture behind a setjmp guard. encode frees the libpng structs before it throws or
 * returns. qrCode draws libqrencode's modules into a grey buffer and encodes it through grey;
 * crc32 wraps zlib's checksum.
 */
#include "PngWriter.h"

#include <png.h>
#include <qrencode.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <memory>

#include <stdexcept>

namespace {

// libpng's output callback: the io pointer is the string encode registered, so every chunk libpng
// emits is appended to it in order.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Output goes to memory, so there is nothing to flush.
void noFlush(png_structp) {}

void ignoreWarning(png_structp, png_const_charp) {}

// Writes the rows; false when libpng gave up (it jumps back here; nothing in this frame needs
// destroying).
bool writeRows(png_structp png, png_infop info, int width, int height, int channels, const std::uint8_t* pixels) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Bytes per row, e.g. 96 pixels wide in RGBA gives 384.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * rowBytes));
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::string PngWriter::grey(int width, int height, const std::vector<std::uint8_t>& pixels) {
  return encode(width, height, 1, pixels);
}

std::string PngWriter::rgba(int width, int height, const std::vector<std::uint8_t>& pixels) {
  return encode(width, height, 4, pixels);
}

std::string PngWriter::encode(int width, int height, int channels, const std::vector<std::uint8_t>& pixels) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  // Example: a 96x96 RGBA picture needs 96 * 4 * 96 = 36864 bytes; any other count throws before
  // libpng is touched.
  if (width <= 0 || height <= 0 || pixels.size() != rowBytes * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("png: pixel count does not match the size");
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
  if (!png) throw std::runtime_error("png: out of memory");
  png_infop info = png_create_info_struct(png);
  std::string out;
  bool ok = false;
  if (info) {
    png_set_write_fn(png, &out, appendBytes, noFlush);
    ok = writeRows(png, info, width, height, channels, pixels.data());
  }
  // Runs on success, on failure and when the info struct could not be made, so nothing leaks
  // before the throw.
  png_destroy_write_struct(&png, &info);
  if (!ok) throw std::runtime_error("png: cannot encode");
  return out;
}

std::uint32_t PngWriter::crc32(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string PngWriter::qrCode(const std::string& text) {
  constexpr int kModulePixels = 8;
  constexpr int kQuietModules = 4;
  // QRcode_free releases the code on every return; version 0 lets the library choose the smallest
  // size that fits.
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), QRcode_free);
  if (!code) return {};
  // Example: a 21-module code gives (21 + 8) * 8 = 232 pixels a side.
  const int size = (code->width + 2 * kQuietModules) * kModulePixels;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size, 255);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      // Only the low bit marks a dark module; other modules keep the white (255) fill.
      if (!(code->data[y * code->width + x] & 1)) continue;
      const int px = (x + kQuietModules) * kModulePixels, py = (y + kQuietModules) * kModulePixels;
      for (int dy = 0; dy < kModulePixels; ++dy) {
        // Each dark module becomes an 8x8 black block, filled one 8-pixel row at a time.
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(py + dy) * size + px, kModulePixels, 0);
      }
    }
  }
  return grey(size, size, pixels);
}
