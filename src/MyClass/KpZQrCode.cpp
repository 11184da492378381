/*
 * Makes QR pictures with Core Image and recolours pictures, writing every output pixel into a
 * cairo image surface through imageFrom. createNonInterpolatedUIImageFormCIImage samples a code
 * image, such as createQRForString's, up to the requested size. imageBlackToTransparent redraws a
 * picture at its own size and picks, pixel by pixel, between the given colour and full
 * transparency. No state is kept between calls.
 */
#include "MyClass/KpZQrCode.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "coreimage/CIFilter.h"
#include "coreimage/CIImage.h"
#include "uikit/UIImage.h"

namespace {

// A cairo image (ARGB32, premultiplied) from straight RGBA words filled by `pixel`.
template <class F>
std::shared_ptr<UIImage> imageFrom(int width, int height, F pixel) {
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    // Each row starts at y × stride, which cairo may pad beyond width × 4 bytes.
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const auto [r, g, b, a] = pixel(x, y);
      auto pre = [a = a](int c) { return static_cast<std::uint32_t>(c * a / 255); };
      // Example: r = 200 with a = 128 is stored as 200 × 128 / 255 = 100 (integer division), and a
      // = 0 stores 0 in every channel.
      row[x] = (static_cast<std::uint32_t>(a) << 24) | (pre(r) << 16) | (pre(g) << 8) | pre(b);
    }
  }
  // Cairo requires this after direct writes to its data.
  cairo_surface_mark_dirty(surface);
  auto image = std::make_shared<UIImage>(surface);
  cairo_surface_destroy(surface);
  return image;
}

struct Rgba {
  int r, g, b, a;
};

}  // namespace

std::shared_ptr<CIImage> KpZQrCode::createQRForString(const std::string& text) {
  auto filter = CIFilter::filterWithName("CIQRCodeGenerator");
  filter->setDefaults();
  filter->setValue(text, "inputMessage");
  filter->setValue("M", "inputCorrectionLevel");
  return filter->outputImage();
}

std::shared_ptr<UIImage> KpZQrCode::createNonInterpolatedUIImageFormCIImage(const std::shared_ptr<CIImage>& image, double size) {
  if (!image) return nullptr;
  const CGRect extent = CGRectIntegral(image->extent());
  if (extent.size.width <= 0 || extent.size.height <= 0) return nullptr;
  // Example: a 25×25 code and size 200 give scale 8 and a 200×200 picture, with pixel x = 17
  // sampling module 2; the min clamps keep edge indices inside the bitmap.
  const double scale = std::min(size / extent.size.width, size / extent.size.height);
  const int width = static_cast<int>(extent.size.width * scale);
  const int height = static_cast<int>(extent.size.height * scale);
  const PixelImage& bits = image->bitmap();
  // Nearest module for every pixel: no smoothing, every module a sharp square.
  return imageFrom(width, height, [&](int x, int y) {
    const int mx = std::min(bits.width() - 1, static_cast<int>(x / scale));
    const int my = std::min(bits.height() - 1, static_cast<int>(y / scale));
    const int v = bits.greyAt(mx, my);
    return Rgba{v, v, v, 255};
  });
}

std::shared_ptr<UIImage> KpZQrCode::imageBlackToTransparent(const std::shared_ptr<UIImage>& image, double red, double green,
                                                            double blue) {
  if (!image) return nullptr;
  const int width = static_cast<int>(image->size().width);
  const int height = static_cast<int>(image->size().height);
  auto drawn = image->resizedTo(CGSizeMake(width, height));
  if (!drawn) return nullptr;
  const int r = static_cast<int>(red), g = static_cast<int>(green), b = static_cast<int>(blue);
  return imageFrom(width, height, [&](int x, int y) {
    const UIImage::Pixel p = drawn->pixelAt(x, y);
    const std::uint32_t word = (static_cast<std::uint32_t>(p.r) << 24) | (static_cast<std::uint32_t>(p.g) << 16) |
                               (static_cast<std::uint32_t>(p.b) << 8);
    // The word orders red, then green, then blue: black gives 0 and takes the colour, while white
    // and 0x999999 grey are not below and become transparent.
    if (word < 0x99999900u) return Rgba{r, g, b, 255};
    return Rgba{p.r, p.g, p.b, 0};
  });
}
