#pragma once
// One outgoing HTTP request as it will be sent: method, URL, headers in order, body, time-out.
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct HTTPRequest {
  std::string HTTPMethod = "GET";
  std::string URL;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string HTTPBody;
  double timeoutInterval = 60;  // seconds for the whole exchange

  // Sets a header, replacing one of the same name (names compare without case).
  void setValue(const std::string& value, const std::string& field);
  void removeValueForHTTPHeaderField(const std::string& field);
  std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
};

// Case-insensitive comparison of header names.
bool headerNameEquals(const std::string& a, const std::string& b);
