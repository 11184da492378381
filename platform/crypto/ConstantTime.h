#pragma once
// Comparison whose time does not depend on where two byte strings differ.
#include <string_view>

class ConstantTime {
 public:
  static bool equals(std::string_view a, std::string_view b);
};
