/*
 * Splits URL text into scheme, host, port, path, query and fragment. Text is refused first if it
 * has characters outside a printable ASCII set or broken percent escapes. The fragment and query
 * are cut off the end, then the scheme, then an authority when "//" follows; what remains is the
 * path. Escapes are checked but never decoded.
 */
#include "NSURL.h"

#include <algorithm>
#include <cctype>

namespace {
bool allowedChar(unsigned char c) {
  // Space, control bytes and every non-ASCII byte are refused, so UTF-8 text must arrive already
  // percent-encoded.
  if (c <= 0x20 || c >= 0x7F) return false;
  switch (c) {
    case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
      return false;
    default:
      return true;
  }
}

bool validPercentEscapes(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    // Each "%" needs two hex digits after it, so "a%2" and "a%zz" both fail.
    if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
      return false;
  }
  return true;
}
}  // namespace

std::optional<NSURL> NSURL::URLWithString(const std::string& text) {
  if (!std::all_of(text.begin(), text.end(), [](char c) { return allowedChar(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  if (!validPercentEscapes(text)) return std::nullopt;

  NSURL url;
  url.text_ = text;
  std::string rest = text;

  // The fragment is cut first, so a "?" inside it stays part of the fragment.
  if (auto hash = rest.find('#'); hash != std::string::npos) {
    url.fragment_ = rest.substr(hash + 1);
    rest.resize(hash);
  }
  if (auto q = rest.find('?'); q != std::string::npos) {
    url.query_ = rest.substr(q + 1);
    rest.resize(q);
  }
  // A scheme is letters, digits, "+", "-", "." starting with a letter, before the first ":".
  if (auto colon = rest.find(':'); colon != std::string::npos && colon > 0) {
    std::string candidate = rest.substr(0, colon);
    bool isScheme = std::isalpha(static_cast<unsigned char>(candidate[0])) &&
                    std::all_of(candidate.begin(), candidate.end(), [](char c) {
                      return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                    });
    if (isScheme) {
      std::transform(candidate.begin(), candidate.end(), candidate.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      url.scheme_ = candidate;
      rest = rest.substr(colon + 1);
    }
  }
  if (rest.rfind("//", 0) == 0) {
    // An authority without a scheme, such as "//host/x", is refused.
    if (url.scheme_.empty()) return std::nullopt;
    rest = rest.substr(2);
    auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    rest = slash == std::string::npos ? "" : rest.substr(slash);
    // User information up to the last "@" is dropped and never kept.
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
      auto close = authority.find(']');
      if (close == std::string::npos) return std::nullopt;
      url.host_ = authority.substr(1, close - 1);
      std::string after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after[0] != ':') return std::nullopt;
        portText = after.substr(1);
      }
    } else if (auto colon = authority.rfind(':'); colon != std::string::npos) {
      url.host_ = authority.substr(0, colon);
      portText = authority.substr(colon + 1);
    } else {
      url.host_ = authority;
    }
    // A colon with nothing after it leaves the port unset.
    if (!portText.empty()) {
      // At most five digits keeps stoi from overflowing. Values from 65536 to 99999 are then
      // refused by the range check.
      if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(),
                                              [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
      int port = std::stoi(portText);
      if (port > 65535) return std::nullopt;
      url.port_ = port;
    }
  }
  url.path_ = rest;
  return url;
}

std::string NSURL::lastPathComponent() const {
  if (path_.empty()) return "";
  std::string p = path_;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // "/a/b/" gives "b", while a path of slashes only trims to "/" and returns it.
  if (p == "/") return "/";
  auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}
