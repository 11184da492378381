#include "HeadFramer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using Framing = HeadFramer::Framing;

Framing refused(int status) {
  Framing f;
  f.state = Framing::State::Refused;
  f.refusal = status;
  return f;
}

// Methods whose body the library reads; any other method's body would be left on the wire.
bool methodReadsBody(std::string_view method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

// Why a body is refused before it is read (0: it is read): chunked (411), larger than the server
// takes or a form larger than the library parses (413), or sent with a method whose body is
// never read (400). Left unread, it would be taken for the next request: the connection closes.
int bodyRefusal(std::string_view method, unsigned long long bytes, bool chunked, std::string_view contentType) {
  if (chunked) return 411;
  if (bytes > HeadFramer::kMaxBodyBytes) return 413;
  if (bytes > HeadFramer::kMaxFormBytes && contentType.starts_with("application/x-www-form-urlencoded")) return 413;
  if (bytes > 0 && !methodReadsBody(method)) return 400;
  return 0;
}

bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A token character of RFC 9110 §5.6.2: what a method and a field name are made of.
bool tokenChar(unsigned char c) {
  return std::isalnum(c) != 0 || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool token(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return tokenChar(static_cast<unsigned char>(c)); });
}

// A field value holds no control character but the tab (RFC 9110 §5.5); a CR inside one is
// read as a line end by some readers and as data by others.
bool fieldValue(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c < 0x20 && c != '\t') || c == 0x7f;
  });
}

bool digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool hexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Host = uri-host [ ":" port ] (RFC 9112 §3.2, RFC 3986 §3.2.2): a reg-name, an IPv4 address
// (reg-name's characters cover it) or an IP literal in brackets; empty when the target has no
// authority.
bool hostValue(std::string_view s) {
  std::size_t at = 0;
  if (s.starts_with('[')) {
    const std::size_t close = s.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    const std::string_view literal = s.substr(1, close - 1);
    if (!std::all_of(literal.begin(), literal.end(), [](char c) { return hexDigit(c) || c == ':' || c == '.'; })) {
      return false;
    }
    at = close + 1;
  } else {
    for (; at < s.size() && s[at] != ':'; ++at) {
      const auto c = static_cast<unsigned char>(s[at]);
      if (c == '%') {
        if (at + 2 >= s.size() || !hexDigit(s[at + 1]) || !hexDigit(s[at + 2])) return false;
        at += 2;
      } else if (std::isalnum(c) == 0 && std::strchr("-._~!$&'()*+,;=", c) == nullptr) {
        return false;
      }
    }
  }
  if (at == s.size()) return true;
  const std::string_view port = s.substr(at);
  return port.starts_with(':') && (port.size() == 1 || digits(port.substr(1)));
}

// request-line = method SP request-target SP HTTP-version CRLF (RFC 9112 §3), one blank
// between each: readers that split at runs of blanks, or at tabs, would read another line.
struct RequestLine {
  bool readable = false;
  std::string_view method;
  std::string_view version;
};

RequestLine requestLine(std::string_view line) {
  RequestLine r;
  if (!line.ends_with("\r\n")) return r;
  line.remove_suffix(2);
  const std::size_t first = line.find(' ');
  const std::size_t last = line.rfind(' ');
  if (first == std::string_view::npos || first == last) return r;
  const std::string_view method = line.substr(0, first), target = line.substr(first + 1, last - first - 1),
                         version = line.substr(last + 1);
  const bool targetOk = !target.empty() && std::all_of(target.begin(), target.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c > 0x20 && c != 0x7f;
  });
  if (!token(method) || !targetOk || (version != "HTTP/1.1" && version != "HTTP/1.0")) return r;
  r.readable = true;
  r.method = method;
  r.version = version;
  return r;
}

}  // namespace

std::size_t HeadFramer::headEnd(std::string_view received) {
  const std::size_t at = received.find("\n\r\n");
  return at == std::string_view::npos ? at : at + 3;
}

bool HeadFramer::bareLineEnd(std::string_view received) {
  const std::string_view head = received.substr(0, kMaxHeadBytes);
  for (std::size_t at = head.find('\n'); at != std::string_view::npos; at = head.find('\n', at + 1)) {
    if (at == 0 || head[at - 1] != '\r') return true;
    if (at >= 2 && head[at - 2] == '\n') return false;  // the empty line that ends the head
  }
  return false;
}

// Lines are measured with their line end; names are matched in any case, values with the blanks
// around them aside, as the library reads them. A head is refused wherever the library, or a
// proxy in front, could read it otherwise (RFC 9112 §2.2, §3, §3.2, §5, §6.1, §6.3). A body is
// the Content-Length bytes after the head when the method's body is read and no refusal of the
// head (bodyRefusal()) ends the connection first; else the request is its head alone.
HeadFramer::Framing HeadFramer::frame(std::string_view received) {
  const std::size_t end = headEnd(received);
  const std::size_t scanned = end == std::string_view::npos ? received.size() : end;
  if (bareLineEnd(received)) return refused(400);
  RequestLine request;
  std::string_view contentType;
  bool typed = false;
  std::vector<std::string_view> lengths, hosts;
  bool transferCoded = false, expectsContinue = false;
  bool malformed = false;
  std::optional<std::string> idempotencyKey;
  std::string accessToken;
  bool firstLine = true;
  for (std::size_t start = 0; start < scanned;) {
    const std::size_t newline = received.find('\n', start);
    const bool complete = newline != std::string_view::npos && newline < scanned;
    const std::size_t bytes = (complete ? newline + 1 : scanned) - start;
    if (bytes > kMaxLineBytes) return refused(firstLine ? 414 : 431);
    if (!complete) break;
    const std::string_view line = received.substr(start, bytes);
    if (line.find('\0') != std::string_view::npos || !line.ends_with("\r\n")) malformed = true;
    if (firstLine) {
      request = requestLine(line);
    } else if (line != "\r\n" && !malformed) {
      const std::string_view field = line.substr(0, line.size() - 2);
      const std::size_t colon = field.find(':');
      // A blank before the colon (or a line folded onto the one before) leaves a name some
      // readers trim and others keep: a length one of them never sees.
      if (colon == std::string_view::npos || !token(field.substr(0, colon))) {
        malformed = true;
      } else {
        const std::string_view name = field.substr(0, colon), value = trimmed(field.substr(colon + 1));
        if (!fieldValue(value)) malformed = true;
        if (sameLetters(name, "Content-Length")) lengths.push_back(value);
        if (sameLetters(name, "Transfer-Encoding")) transferCoded = true;
        if (sameLetters(name, "Content-Type") && !std::exchange(typed, true)) contentType = value;
        if (sameLetters(name, "Expect") && value == "100-continue") expectsContinue = true;
        if (sameLetters(name, "Host")) hosts.push_back(value);
        if (sameLetters(name, "access_token")) accessToken = value;
        // As sent: the library drops an empty field and decodes %XX in the others. Twice: no key.
        if (sameLetters(name, "Idempotency-Key")) idempotencyKey = idempotencyKey ? "" : std::string(value);
      }
    }
    firstLine = false;
    start = newline + 1;
  }
  if (end == std::string_view::npos || end > kMaxHeadBytes) {
    if (received.size() <= kMaxHeadBytes) return Framing{};
    return refused(431);
  }
  if (malformed) return refused(400);
  // One Host, and a host in it; an HTTP/1.1 request without one names no host at all.
  if (hosts.size() > 1 || (hosts.size() == 1 && !hostValue(hosts.front())) ||
      (request.version == "HTTP/1.1" && hosts.empty())) {
    return refused(400);
  }
  // A length beside Transfer-Encoding, or Transfer-Encoding in HTTP/1.0, leaves the request's
  // end to whichever is read; so do two lengths, alike or not, and a length that is not plain
  // digits (the library reads "+5", " 5 5" or "%35" as 5).
  if (transferCoded && (!lengths.empty() || request.version == "HTTP/1.0")) return refused(400);
  if (lengths.size() > 1 || (lengths.size() == 1 && (!digits(lengths.front()) || lengths.front().size() > 12))) {
    return refused(400);
  }
  Framing f;
  f.headBytes = end;
  f.expectsContinue = expectsContinue;
  f.idempotencyKey = std::move(idempotencyKey);
  f.accessToken = std::move(accessToken);
  if (!request.readable) {
    // Left to the library to refuse, which logs it; its body, if any, is never read.
    f.answerRefused = 400;
  } else {
    const unsigned long long bytes = lengths.empty() ? 0 : std::stoull(std::string(lengths.front()));
    f.answerRefused = bodyRefusal(request.method, bytes, transferCoded, contentType);
    if (f.answerRefused == 0) f.bodyBytes = static_cast<std::size_t>(bytes);
  }
  f.state = received.size() >= f.requestBytes() ? Framing::State::Whole : Framing::State::NeedBody;
  return f;
}
