#include "TextRule.h"

#include <unicode/uchar.h>

#include <utility>

#include "unicode/Utf8.h"

namespace TextRule {

namespace {

// The marks that turn or isolate the direction of what follows (U+061C, U+200E/F, U+202A to
// U+202E, U+2066 to U+2069) and the invisible U+FEFF: refused anywhere in a name, its ends too,
// since a name sent with them was meant to show other than it reads.
bool reordersOrHides(char32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

bool blank(char32_t cp) { return Utf8::isBlank(cp); }

bool ignorable(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_DEFAULT_IGNORABLE_CODE_POINT); }

// Characters that take no place or show nothing of their own: the default-ignorable ones (soft
// hyphen, joiners, zero-width marks, Hangul fillers, variation selectors, tags, ...) and the
// blank Braille pattern, which renders as an empty cell.
bool invisible(char32_t cp) { return ignorable(cp) || cp == 0x2800; }

// What may stand inside a name after a visible character: the joiners and variation selectors
// that emoji and some scripts are written with.
bool joinsOrSelects(char32_t cp) {
  return cp == 0x200C || cp == 0x200D || u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_VARIATION_SELECTOR);
}

// A character that shows something of its own: not a blank, not invisible, not a combining mark
// (which only decorates the character before it), nor a control, format or unassigned one.
bool visibleBase(char32_t cp) {
  if (blank(cp) || invisible(cp)) return false;
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_UNASSIGNED:
    case U_SURROGATE:
      return false;
    default:
      return true;
  }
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

namespace {

// `text` without the characters at its ends for which `drop` holds.
template <typename Drop>
std::string trimmed(std::string_view text, Drop drop) {
  std::size_t first = 0;
  while (first < text.size()) {
    const auto [cp, length] = decode(text, first);
    if (length == 0 || !drop(cp)) break;
    first += length;
  }
  // The end: the last character kept, found by walking forward (UTF-8 read backwards would need
  // its own checks).
  std::size_t end = first;
  for (std::size_t i = first; i < text.size();) {
    const auto [cp, length] = decode(text, i);
    const std::size_t step = length == 0 ? 1 : length;
    if (length == 0 || !drop(cp)) end = i + step;
    i += step;
  }
  return std::string(text.substr(first, end - first));
}

}  // namespace

std::string trimBlanks(std::string_view text) { return trimmed(text, blank); }

std::string trimName(std::string_view text) {
  if (showsNothing(text)) return trimBlanks(text);
  return trimmed(text, [](char32_t cp) { return blank(cp) || (ignorable(cp) && !reordersOrHides(cp)); });
}

bool acceptable(std::string_view text, Lines lines) {
  bool shows = false;
  // Whether the character before shows itself (or selects how the one before it shows).
  bool afterVisible = false;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      const bool lineBreakOrTab = c == '\t' || c == '\n' || c == '\r';
      if ((c < 0x20 && !(lineBreakOrTab && lines == Lines::Allowed)) || c == 0x7F) return false;
      afterVisible = c > 0x20;
      shows = shows || afterVisible;
      ++i;
      continue;
    }
    const auto [cp, length] = decode(text, i);
    if (length == 0) return false;
    if (cp >= 0x80 && cp <= 0x9F) return false;  // the second set of control characters
    i += length;
    if (lines == Lines::Allowed) continue;
    if (reordersOrHides(cp) || cp == 0x2028 || cp == 0x2029) return false;
    if (ignorable(cp)) {
      if (!(afterVisible && joinsOrSelects(cp))) return false;
      afterVisible = afterVisible && !(cp == 0x200C || cp == 0x200D);
      continue;
    }
    const bool base = visibleBase(cp);
    shows = shows || base;
    afterVisible = base || (afterVisible && !blank(cp));
  }
  // A one-line name that shows nothing would read as no name at all.
  return lines == Lines::Allowed || text.empty() || shows;
}

}  // namespace TextRule
