#include "TextRule.h"

namespace TextRule {

namespace {

// The marks that turn or isolate the direction of what follows (U+061C, U+200E/F, U+202A to
// U+202E, U+2066 to U+2069) and the invisible U+FEFF: in a name they reorder or hide what other
// users see.
bool reordersOrHides(char32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

}  // namespace

bool acceptable(std::string_view text, Lines lines) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = byte(i);
    if (c < 0x80) {
      const bool lineBreakOrTab = c == '\t' || c == '\n' || c == '\r';
      if ((c < 0x20 && !(lineBreakOrTab && lines == Lines::Allowed)) || c == 0x7F) return false;
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t cp = 0, least = 0;
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      cp = c & 0x1F;
      least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      cp = c & 0x0F;
      least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      cp = c & 0x07;
      least = 0x10000;
    } else {
      return false;  // a continuation byte without its lead, or no lead byte of UTF-8
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x80 && cp <= 0x9F) return false;  // the second set of control characters
    if (lines == Lines::None && reordersOrHides(cp)) return false;
    i += length;
  }
  return true;
}

}  // namespace TextRule
