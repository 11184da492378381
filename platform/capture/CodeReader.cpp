/*
 * Finds QR, EAN-13, EAN-8 and Code 128 codes in a picture with zbar. One table links each metadata
 * type to its zbar symbol type; supportedTypes and read both walk it, so a new row extends both.
 * read crops a grey copy of the picture to the region of interest and enables only the requested
 * symbologies before scanning. Each symbol found becomes a code object whose text and bounds are
 * mapped back to normalised coordinates of the whole picture.
 */
#include "CodeReader.h"

#include <zbar.h>

#include <algorithm>
#include <climits>

#include "unicode/Utf8.h"

using namespace zbar;

namespace {

struct Symbology {
  // Points at the inline string constants, which last for the whole program.
  const std::string* type;
  zbar_symbol_type_t zbar;
};

const std::vector<Symbology>& symbologies() {
  static const std::vector<Symbology> list = {
      {&AVMetadataObjectTypeQRCode, ZBAR_QRCODE},
      {&AVMetadataObjectTypeEAN13Code, ZBAR_EAN13},
      {&AVMetadataObjectTypeEAN8Code, ZBAR_EAN8},
      {&AVMetadataObjectTypeCode128Code, ZBAR_CODE128},
  };
  return list;
}

bool validUtf8(const std::string& s) { return Utf8::valid(s); }

// Each byte is taken as a Latin-1 code point: bytes below 0x80 are copied, others become two UTF-8
// bytes, so 0xE9 becomes 0xC3 0xA9.
std::string latin1ToUtf8(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

const std::vector<std::string>& CodeReader::supportedTypes() {
  // The list is built once, on first use.
  static const std::vector<std::string> types = [] {
    std::vector<std::string> t;
    for (const auto& s : symbologies()) t.push_back(*s.type);
    return t;
  }();
  return types;
}

std::vector<std::shared_ptr<AVMetadataMachineReadableCodeObject>> CodeReader::read(
    const PixelImage& image, const std::vector<std::string>& types, CGRect roi) {
  std::vector<std::shared_ptr<AVMetadataMachineReadableCodeObject>> found;
  if (image.empty()) return found;

  // The region in pixels; an empty region means the whole picture.
  int x0 = 0, y0 = 0, w = image.width(), h = image.height();
  double rx = roi.origin.x, ry = roi.origin.y, rw = roi.size.width, rh = roi.size.height;
  // A negative size is flipped, so origin 0.8 with width -0.3 becomes origin 0.5 with width 0.3.
  if (rw < 0) rx += rw, rw = -rw;
  if (rh < 0) ry += rh, rh = -rh;
  // A zero width or height skips this block and leaves the whole picture as the region.
  if (rw > 0 && rh > 0) {
    double left = std::clamp(rx, 0.0, 1.0), top = std::clamp(ry, 0.0, 1.0);
    double right = std::clamp(rx + rw, 0.0, 1.0), bottom = std::clamp(ry + rh, 0.0, 1.0);
    // A region wholly outside the picture finds nothing: x 1.2 with width 0.3 clamps to left =
    // right = 1.
    if (right <= left || bottom <= top) return found;
    x0 = int(left * image.width());
    y0 = int(top * image.height());
    // For a 640-pixel-wide picture with left 0.25 and right 0.75, x0 is 160 and w is 320; the
    // width is never below one pixel.
    w = std::max(1, int((right - left) * image.width() + 0.5));
    h = std::max(1, int((bottom - top) * image.height() + 0.5));
  }
  PixelImage grey = image.toGrey().cropped(x0, y0, w, h);
  if (grey.empty()) return found;

  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  // Every symbology is switched off first, so only the requested ones below are scanned.
  zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  bool any = false;
  for (const auto& s : symbologies()) {
    if (std::find(types.begin(), types.end(), *s.type) != types.end()) {
      zbar_image_scanner_set_config(scanner, s.zbar, ZBAR_CFG_ENABLE, 1);
      any = true;
    }
  }
  // QR bytes come back as they were encoded; they are read as UTF-8 below.
  zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
  // If none of the requested types is supported, nothing is scanned.
  if (!any) {
    zbar_image_scanner_destroy(scanner);
    return found;
  }

  zbar_image_t* zimage = zbar_image_create();
  // Y800 is 8-bit greyscale; the null cleanup handler means zbar does not free the pixel buffer,
  // which belongs to grey.
  zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(zimage, unsigned(grey.width()), unsigned(grey.height()));
  zbar_image_set_data(zimage, grey.pixels().data(), grey.pixels().size(), nullptr);
  zbar_scan_image(scanner, zimage);

  for (const zbar_symbol_t* symbol = zbar_image_first_symbol(zimage); symbol; symbol = zbar_symbol_next(symbol)) {
    zbar_symbol_type_t kind = zbar_symbol_get_type(symbol);
    const std::string* type = nullptr;
    for (const auto& s : symbologies()) {
      // Each zbar type appears once in the table, so at most one row matches.
      if (s.zbar == kind) type = s.type;
    }
    if (!type) continue;
    std::string bytes(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
    // Bytes that are not valid UTF-8 are read as Latin-1, so the text is always set here.
    std::optional<std::string> text = validUtf8(bytes) ? bytes : latin1ToUtf8(bytes);
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    unsigned points = zbar_symbol_get_loc_size(symbol);
    for (unsigned i = 0; i < points; ++i) {
      minX = std::min(minX, zbar_symbol_get_loc_x(symbol, i));
      maxX = std::max(maxX, zbar_symbol_get_loc_x(symbol, i));
      minY = std::min(minY, zbar_symbol_get_loc_y(symbol, i));
      maxY = std::max(maxY, zbar_symbol_get_loc_y(symbol, i));
    }
    // A symbol without location points gets a zero rectangle.
    CGRect bounds = CGRectZero;
    if (points > 0) {
      // Locations are in pixels of the crop, so the offset is added back before dividing by the
      // full size: with x0 160, minX 40 and width 640, x is 0.3125.
      bounds = CGRectMake(double(x0 + minX) / image.width(), double(y0 + minY) / image.height(),
                          double(maxX - minX) / image.width(), double(maxY - minY) / image.height());
    }
    found.push_back(std::make_shared<AVMetadataMachineReadableCodeObject>(*type, bounds, std::move(text)));
  }
  zbar_image_destroy(zimage);
  zbar_image_scanner_destroy(scanner);
  return found;
}
