// The tree's one UTF-8 reader: which byte sequences are characters, what an ill-formed one
// reads as, and which characters are blanks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unicode/Utf8.h"

namespace {

// One input, with what Utf8::valid must say of it and the code points readAll must get from it.
// The same code points, re-encoded with Utf8::append, are also what Utf8::sanitized must return,
// so the three functions are checked against one another.
struct Case {
  const char* what;
  std::string bytes;
  bool valid;
  // The characters read one after another, U+FFFD for each ill-formed byte.
  std::vector<char32_t> read;
};

// Steps through the bytes by each decode's length, so the loop ends only if every call consumes at
// least one byte. The one-U+FFFD-per-byte expectations mean an ill-formed byte is consumed on its
// own: the overlong "\xC0\xAF" reads as two replacements, not one.
std::vector<char32_t> readAll(const std::string& bytes) {
  std::vector<char32_t> out;
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8::Decoded d = Utf8::decode(bytes, at);
    out.push_back(d.codePoint);
    at += d.length;
  }
  return out;
}

}  // namespace

TEST(Utf8, ReadsWellFormedTextAndNothingElse) {
  const std::vector<Case> cases = {
      {"ASCII", "ab", true, {'a', 'b'}},
      {"a NUL byte", std::string("a\0b", 3), true, {'a', 0, 'b'}},
      {"two bytes", "\xC3\xA9", true, {0xE9}},
      {"three bytes", "中", true, {0x4E2D}},
      {"four bytes", "\xF0\x9F\x98\x80", true, {0x1F600}},
      {"the last code point", "\xF4\x8F\xBF\xBF", true, {0x10FFFF}},
      {"overlong slash", "\xC0\xAF", false, {0xFFFD, 0xFFFD}},
      {"overlong space", "\xC0\xA0", false, {0xFFFD, 0xFFFD}},
      {"overlong three bytes", "\xE0\x80\xAF", false, {0xFFFD, 0xFFFD, 0xFFFD}},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"a high surrogate", "\xED\xA0\x80", false, {0xFFFD, 0xFFFD, 0xFFFD}},
      {"a low surrogate", "\xED\xBF\xBF", false, {0xFFFD, 0xFFFD, 0xFFFD}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"no lead byte of UTF-8", "\xF8\x88\x80\x80\x80", false, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"a lone continuation byte", "a\x85", false, {'a', 0xFFFD}},
      {"cut off at the end", "a\xE4\xB8", false, {'a', 0xFFFD, 0xFFFD}},
      {"cut off before ASCII", "\xE4\xB8z", false, {0xFFFD, 0xFFFD, 'z'}},
      {"cut off four bytes", "\xF0\x9F\x98", false, {0xFFFD, 0xFFFD, 0xFFFD}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8::valid(c.bytes), c.valid);
    EXPECT_EQ(readAll(c.bytes), c.read);
    std::string expected;
    // Builds the sanitized form from the expected reading, so "a\x85" must sanitize to 'a'
    // followed by whatever append writes for U+FFFD.
    for (char32_t cp : c.read) Utf8::append(expected, cp);
    EXPECT_EQ(Utf8::sanitized(c.bytes), expected);
  }
}

// The last two cases, a surrogate and a value past U+10FFFF, expect the same three bytes, so
// append writes one replacement for anything that is not a character instead of encoding it as
// given.
TEST(Utf8, WritesOnlyCharacters) {
  const std::vector<std::pair<char32_t, std::string>> cases = {
      {'a', "a"}, {0xE9, "\xC3\xA9"}, {0x4E2D, "中"}, {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"}, {0x110000, "\xEF\xBF\xBD"}};
  for (const auto& [cp, bytes] : cases) {
    std::string out;
    Utf8::append(out, cp);
    // The cast hands the stream a plain integer, so a failure shows the code point as a hex
    // number.
    EXPECT_EQ(out, bytes) << std::hex << static_cast<unsigned long>(cp);
  }
}

TEST(Utf8, BlanksAreUnicodesWhiteSpace) {
  for (char32_t cp : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F,
                      0x205F, 0x3000}) {
    EXPECT_TRUE(Utf8::isBlank(cp)) << std::hex << static_cast<unsigned long>(cp);
  }
  // Several of these sit right next to blanks (0x08 and 0x0E around 0x09 to 0x0D, 0x1F below 0x20,
  // 0x200B just past 0x200A), so a range check one step too wide fails here.
  for (char32_t cp : {0x00, 0x08, 0x0E, 0x1F, 0x41, 0xAD, 0x180E, 0x200B, 0x2060, 0xFEFF, 0xFFFD, 0x4E2D}) {
    EXPECT_FALSE(Utf8::isBlank(cp)) << std::hex << static_cast<unsigned long>(cp);
  }
}
