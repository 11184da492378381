#pragma once
// A plain request for a URL, as handed to a web view. The URL may be absent (text that was not a
// URL), in which case loading it does nothing.
#include <optional>
#include <string>

#include "net/NSURL.h"

class NSURLRequest {
 public:
  static NSURLRequest requestWithURL(std::optional<NSURL> url) { return NSURLRequest(std::move(url)); }
  // The URL parsed from text (absent when the text is not a URL).
  static NSURLRequest requestWithURLString(const std::string& text) { return NSURLRequest(NSURL::URLWithString(text)); }

  const std::optional<NSURL>& URL() const { return url_; }
  double timeoutInterval = 60;

 private:
  explicit NSURLRequest(std::optional<NSURL> url) : url_(std::move(url)) {}
  std::optional<NSURL> url_;
};
