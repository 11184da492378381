#pragma once
// The forms every route reads and writes alike: a record id in a request and a moment as text.
#include <optional>
#include <string>

namespace Formats {

// A record id: 1 to 18 decimal digits, without sign or blanks (every such number fits a 64-bit
// integer); nullopt for anything else.
std::optional<long long> parseId(const std::string& text);
// "YYYY-MM-DD HH:MM:SS", local time.
std::string dateText(long long seconds);

}  // namespace Formats
