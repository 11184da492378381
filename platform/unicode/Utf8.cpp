#include "unicode/Utf8.h"

#include <glib.h>

namespace Utf8 {

bool valid(std::string_view text) {
  // g_utf8_validate_len stops at a NUL byte; the text may hold one, so it is checked in pieces.
  std::size_t at = 0;
  while (at < text.size()) {
    const char* end = nullptr;
    if (g_utf8_validate_len(text.data() + at, text.size() - at, &end)) return true;
    if (*end != '\0') return false;
    at = static_cast<std::size_t>(end - text.data()) + 1;
  }
  return true;
}

Decoded decode(std::string_view text, std::size_t at) {
  if (at >= text.size()) return {kReplacement, 0, false};
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1, true};
  const gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
  // (gunichar)-1 is ill-formed, (gunichar)-2 cut off before its end: both read as U+FFFD.
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return {kReplacement, 1, false};
  const std::size_t length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  return {static_cast<char32_t>(c), length, true};
}

std::string sanitized(std::string_view text) {
  if (valid(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t at = 0; at < text.size();) {
    const Decoded d = decode(text, at);
    if (d.valid) out.append(text.substr(at, d.length));
    else append(out, kReplacement);
    at += d.length;
  }
  return out;
}

void append(std::string& out, char32_t codePoint) {
  if (!g_unichar_validate(static_cast<gunichar>(codePoint))) codePoint = kReplacement;
  char bytes[6];
  const gint n = g_unichar_to_utf8(static_cast<gunichar>(codePoint), bytes);
  out.append(bytes, static_cast<std::size_t>(n));
}

bool isBlank(char32_t codePoint) {
  // GLib's spaces are the separators (Zs, Zl, Zp) and tab, line feed, form feed and carriage
  // return; White_Space adds the line tabulation and NEXT LINE to them.
  return codePoint == 0x0B || codePoint == 0x85 || g_unichar_isspace(static_cast<gunichar>(codePoint));
}

}  // namespace Utf8
