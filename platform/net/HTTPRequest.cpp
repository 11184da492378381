/*
 * Keeps request headers as an ordered list, searched linearly, with names compared
 * case-insensitively.
 */
#include "HTTPRequest.h"

#include <algorithm>
#include <cctype>

bool headerNameEquals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Each byte passes through unsigned char before tolower, which that function needs for
           // bytes above 127.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void HTTPRequest::setValue(const std::string& value, const std::string& field) {
  for (auto& [name, v] : headers) {
    if (headerNameEquals(name, field)) {
      v = value;
      return;
    }
  }
  // New names go at the end, so headers keep insertion order.
  headers.emplace_back(field, value);
}

void HTTPRequest::removeValueForHTTPHeaderField(const std::string& field) {
  // Removes every header matching the name, not just the first.
  std::erase_if(headers, [&](const auto& h) { return headerNameEquals(h.first, field); });
}

std::optional<std::string> HTTPRequest::valueForHTTPHeaderField(const std::string& field) const {
  for (const auto& [name, v] : headers)
    if (headerNameEquals(name, field)) return v;
  return std::nullopt;
}
