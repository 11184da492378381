#pragma once
// A URL parsed from text. The text is kept exactly as given (absoluteString); the parts are read
// from it without decoding. Text that cannot be a URL (blanks, non-ASCII, control characters,
// no scheme where an authority is given) gives nullopt, as the platform gives nil.
#include <optional>
#include <string>

class NSURL {
 public:
  static std::optional<NSURL> URLWithString(const std::string& text);

  const std::string& absoluteString() const { return text_; }
  const std::string& scheme() const { return scheme_; }  // lower case, "" for a relative URL
  const std::string& host() const { return host_; }      // without port and brackets
  int port() const { return port_; }                     // -1 when the text names none
  const std::string& path() const { return path_; }      // raw, "" when empty
  const std::string& query() const { return query_; }    // after "?", without "#fragment"
  const std::string& fragment() const { return fragment_; }
  // The last segment of the path ("a.mp3" for ".../b/a.mp3"), "/" for the root path, "" for none.
  std::string lastPathComponent() const;
  bool isFileURL() const { return scheme_ == "file"; }

 private:
  NSURL() = default;
  std::string text_, scheme_, host_, path_, query_, fragment_;
  int port_ = -1;
};
