#include "TextRule.h"

#include <utility>

#include "unicode/Utf8.h"

namespace TextRule {

namespace {

// The marks that turn or isolate the direction of what follows (U+061C, U+200E/F, U+202A to
// U+202E, U+2066 to U+2069) and the invisible U+FEFF: in a name they reorder or hide what other
// users see.
bool reordersOrHides(char32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

bool blank(char32_t cp) { return Utf8::isBlank(cp); }

// Characters that take no place or show nothing of their own: the soft hyphen, joiners and
// zero-width marks, fillers that render blank (Hangul fillers, the blank Braille pattern),
// variation selectors, tags and the other default-ignorable characters.
bool invisible(char32_t cp) {
  return cp == 0x00AD || cp == 0x034F || cp == 0x061C || cp == 0x115F || cp == 0x1160 || cp == 0x17B4 ||
         cp == 0x17B5 || (cp >= 0x180B && cp <= 0x180F) || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0x2800 || cp == 0x3164 ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF || cp == 0xFFA0 || (cp >= 0xFFF0 && cp <= 0xFFF8) ||
         (cp >= 0x1BCA0 && cp <= 0x1BCA3) || (cp >= 0x1D173 && cp <= 0x1D17A) || (cp >= 0xE0000 && cp <= 0xE0FFF);
}

// The code point of the well-formed UTF-8 character at `i` and its length in bytes; length 0 when
// the bytes there are not one.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t i) {
  const Utf8::Decoded d = Utf8::decode(text, i);
  if (!d.valid) return {0, 0};
  return {d.codePoint, d.length};
}

}  // namespace

bool showsNothing(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto [cp, length] = decode(text, i);
    if (length == 0 || !(blank(cp) || invisible(cp))) return false;
    i += length;
  }
  return true;
}

std::string trimBlanks(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size()) {
    const auto [cp, length] = decode(text, first);
    if (length == 0 || !blank(cp)) break;
    first += length;
  }
  // The end: the last character that is not a blank, found by walking forward (UTF-8 read
  // backwards would need its own checks).
  std::size_t end = first;
  for (std::size_t i = first; i < text.size();) {
    const auto [cp, length] = decode(text, i);
    const std::size_t step = length == 0 ? 1 : length;
    if (length == 0 || !blank(cp)) end = i + step;
    i += step;
  }
  return std::string(text.substr(first, end - first));
}

bool acceptable(std::string_view text, Lines lines) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      const bool lineBreakOrTab = c == '\t' || c == '\n' || c == '\r';
      if ((c < 0x20 && !(lineBreakOrTab && lines == Lines::Allowed)) || c == 0x7F) return false;
      ++i;
      continue;
    }
    const auto [cp, length] = decode(text, i);
    if (length == 0) return false;
    if (cp >= 0x80 && cp <= 0x9F) return false;  // the second set of control characters
    if (lines == Lines::None && (reordersOrHides(cp) || cp == 0x2028 || cp == 0x2029)) return false;
    i += length;
  }
  // A one-line name that shows nothing would read as no name at all.
  return lines == Lines::Allowed || text.empty() || !showsNothing(text);
}

}  // namespace TextRule
