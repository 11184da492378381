#pragma once
// Colours from "#RRGGBB" texts.
#include <memory>
#include <string>

class UIColor;

class UIColor_Hex {
 public:
  // "#" and six hexadecimal digits; each byte / 255.0. Any other form gives clear black
  // (alpha 0) so a bad text never crashes and is visibly absent.
  static std::shared_ptr<UIColor> colorWithHex(const std::string& hex, double alpha);
  static std::shared_ptr<UIColor> colorWithHex(const std::string& hex) { return colorWithHex(hex, 1.0); }
};
