#pragma once
// QR codes made with libqrencode: the text's UTF-8 bytes in 8-bit mode, black modules on white
// with a quiet zone, scaled to the requested size by repeating pixels (no smoothing).
#include <optional>
#include <string>

#include "PixelImage.h"

class QRCodeGenerator {
 public:
  // level: 'L', 'M', 'Q' or 'H'. nullopt when the text does not fit in a QR code.
  static std::optional<PixelImage> imageForText(const std::string& text, char level = 'M', int size = 300,
                                                int quietZoneModules = 4);
  // The number of modules along a side (without the quiet zone), 0 when it does not fit.
  static int moduleCount(const std::string& text, char level = 'M');
};
