/*
 * Moves a caret through UTF-16 text one code point at a time and converts positions between UTF-16
 * units and UTF-8 bytes. The step functions never land between a high and a low surrogate, and
 * along snaps its start onto a character before it moves. The UTF-8 conversions walk the lead
 * bytes, counting a four-byte sequence as two UTF-16 units and any other as one.
 */
#include "uikit/TextCaret.h"

#include <algorithm>

namespace {

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

namespace TextCaret {

std::size_t before(const std::u16string& u, std::size_t at) {
  at = std::min(at, u.size());
  if (at == 0) return 0;
  // For units {a, high, low}, before(3) is 1, skipping the whole pair; before(2) is also 1,
  // because unit 1 is not a low surrogate.
  return at >= 2 && isLowSurrogate(u[at - 1]) && isHighSurrogate(u[at - 2]) ? at - 2 : at - 1;
}

std::size_t after(const std::u16string& u, std::size_t at) {
  if (at >= u.size()) return u.size();
  // Positions at or past the end stay at the end.
  return at + 1 < u.size() && isHighSurrogate(u[at]) && isLowSurrogate(u[at + 1]) ? at + 2 : at + 1;
}

bool insidePair(const std::u16string& u, std::size_t at) {
  return at > 0 && at < u.size() && isLowSurrogate(u[at]) && isHighSurrogate(u[at - 1]);
}

std::size_t onCharacter(const std::u16string& u, std::size_t at) {
  at = std::min(at, u.size());
  // A position between the halves of a pair moves back onto the high surrogate.
  return insidePair(u, at) ? at - 1 : at;
}

std::optional<std::size_t> along(const std::u16string& u, std::size_t at, UIResponder::CaretMove move) {
  // Snapping first means a move from the middle of a pair starts at the pair's start.
  at = onCharacter(u, at);
  switch (move) {
    case UIResponder::CaretMove::Left: return before(u, at);
    case UIResponder::CaretMove::Right: return after(u, at);
    case UIResponder::CaretMove::Home: return 0;
    case UIResponder::CaretMove::End: return u.size();
    case UIResponder::CaretMove::Up:
    case UIResponder::CaretMove::Down: break;
  }
  return std::nullopt;
}

std::size_t byteOffset(std::string_view utf8, std::size_t position) {
  std::size_t byte = 0, units = 0;
  while (byte < utf8.size() && units < position) {
    const std::size_t n = sequenceLength(static_cast<unsigned char>(utf8[byte]));
    // A two-byte "é" counts one unit, while a four-byte character counts two.
    units += n == 4 ? 2 : 1;
    // A sequence cut short at the end of the text stops the walk at the text's size.
    byte = std::min(utf8.size(), byte + n);
  }
  return byte;
}

std::size_t utf16Position(std::string_view utf8, std::size_t offset) {
  std::size_t byte = 0, units = 0;
  // An offset inside a multi-byte sequence counts that whole character, so offset 1 in "é" gives
  // position 1.
  while (byte < utf8.size() && byte < offset) {
    const std::size_t n = sequenceLength(static_cast<unsigned char>(utf8[byte]));
    units += n == 4 ? 2 : 1;
    byte += n;
  }
  return units;
}

}  // namespace TextCaret
