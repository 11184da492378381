#pragma once
// UTF-8 as every part of the tree reads it: strict (an overlong form, a surrogate, a code point
// past U+10FFFF or a cut-off sequence is ill-formed, never a character), with the caller choosing
// to refuse such text or to read each ill-formed byte as U+FFFD. The checks are GLib's; what is
// here is only the shape the callers share. It includes nothing of the tree, so the judging rules
// and the demo server may use it as the platform does.
#include <cstddef>
#include <string>
#include <string_view>

namespace Utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Whether all of `text` is well-formed (a NUL byte is a character like any other).
bool valid(std::string_view text);

// The character that starts at byte `at` of `text` and how many bytes it takes. An ill-formed
// sequence reads as U+FFFD one byte long with `valid` false, so a reader that goes on resumes at
// the next byte.
struct Decoded {
  char32_t codePoint = kReplacement;
  std::size_t length = 1;
  bool valid = false;
};
Decoded decode(std::string_view text, std::size_t at);

// `text` with each ill-formed byte replaced by U+FFFD; well-formed text comes back as it was.
std::string sanitized(std::string_view text);

// The UTF-8 form of `codePoint` added to `out`; a surrogate or a value past U+10FFFF is written
// as U+FFFD.
void append(std::string& out, char32_t codePoint);

// Unicode's White_Space property.
bool isBlank(char32_t codePoint);

}  // namespace Utf8
