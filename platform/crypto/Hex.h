#pragma once
// Bytes as hexadecimal text, two digits per byte, no separators.
#include <optional>
#include <string>
#include <string_view>

class Hex {
 public:
  static std::string lower(std::string_view bytes);
  static std::string upper(std::string_view bytes);
  // Either case; nullopt for an odd length or a non-hex character.
  static std::optional<std::string> decode(std::string_view hex);
};
