/*
 * Parses record ids from request text and prints moments as local date-time text.
 */
#include "Formats.h"

#include <ctime>

namespace Formats {

std::optional<long long> parseId(const std::string& text) {
  // At most 18 digits and nothing but digits, so std::stoll can neither overflow nor throw.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoll(text);
}

std::string dateText(long long seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace Formats
