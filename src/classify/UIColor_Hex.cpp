/*
 * Parses "#RRGGBB" into a UIColor after checking the length, the '#' and all six digits; any other
 * form yields fully transparent black.
 */
#include "classify/UIColor_Hex.h"

#include <cctype>

#include "uikit/UIColor.h"

std::shared_ptr<UIColor> UIColor_Hex::colorWithHex(const std::string& hex, double alpha) {
  bool ok = hex.size() == 7 && hex[0] == '#';
  for (std::size_t i = 1; ok && i < hex.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(hex[i])) != 0;
  if (!ok) return UIColor::colorWithRed(0, 0, 0, 0);
  // The six digits were checked above, so `stoul` cannot throw. For example, "#FF8000" gives
  // 0xFF8000: red 1.0, green 128/255 ≈ 0.502, blue 0.
  unsigned long v = std::stoul(hex.substr(1), nullptr, 16);
  return UIColor::colorWithRed(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, alpha);
}
