/*
 * Finds a reply's header by name and reduces a Content-Type value to its bare media type.
 */
#include "HTTPResponse.h"

#include <algorithm>
#include <cctype>

#include "HTTPRequest.h"

// Returns the first matching header in arrival order.
std::optional<std::string> HTTPResponse::valueForHTTPHeaderField(const std::string& field) const {
  for (const auto& [name, v] : headers)
    if (headerNameEquals(name, field)) return v;
  return std::nullopt;
}

std::string HTTPResponse::mimeTypeOf(const std::string& contentType) {
  // The media type is everything before the first ";", or the whole value when there is none. It
  // is then trimmed and lowered, so " Text/HTML ; charset=utf-8" gives "text/html".
  std::string type = contentType.substr(0, contentType.find(';'));
  auto notBlank = [](unsigned char c) { return !std::isspace(c); };
  type.erase(type.begin(), std::find_if(type.begin(), type.end(), notBlank));
  type.erase(std::find_if(type.rbegin(), type.rend(), notBlank).base(), type.end());
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return type;
}
