#pragma once
// What came back: status, headers, the media type and the body bytes.
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct HTTPResponse {
  long statusCode = 0;
  std::string URL;
  std::vector<std::pair<std::string, std::string>> headers;
  // The Content-Type header as sent, and its media type alone, lower case ("application/json").
  std::string contentType;
  std::string MIMEType;
  std::string body;

  std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
  // The media type of a Content-Type header value: before ";", trimmed, lower case.
  static std::string mimeTypeOf(const std::string& contentType);
};
