#pragma once
// Standard Base64 (A-Z a-z 0-9 + /), "=" padded, no line breaks.
#include <optional>
#include <string>
#include <string_view>

class Base64 {
 public:
  static std::string encode(std::string_view bytes);
  // Refuses anything but canonical padded Base64 (wrong length, stray characters, blanks,
  // misplaced padding, non-zero trailing bits).
  static std::optional<std::string> decode(std::string_view text);
};
