#pragma once
// Decides what the bytes received on a connection hold of its next request: whether its head is
// whole, where the head ends, how many body bytes belong to it, and whether it is refused. It is
// the one reader that decides this. The HTTP library parses the same head again for routing, so
// a head the two could read apart (a blank before a colon, a length written in a way the library
// reads differently, two lengths, a length beside Transfer-Encoding, a folded line, a name outside
// the token characters, a Host that is missing, doubled or no host) is refused here, and the
// library only ever reads heads whose framing it shares. What else a head says (routing, ranges,
// cookies, the body's own format) is left to the library and the routes; refusals are given as
// status codes, and turning them into replies is the server's.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class HeadFramer {
 public:
  static constexpr std::size_t kMaxHeadBytes = 32 * 1024;
  // The library's own cap on the request line and on each header field, line end included.
  static constexpr std::size_t kMaxLineBytes = 8 * 1024;
  static constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;
  // The library's own cap on a url-encoded form (HttpServer checks that it still is).
  static constexpr std::size_t kMaxFormBytes = 8192;

  struct Framing {
    enum class State { NeedHead, NeedBody, Whole, Refused };
    State state = State::NeedHead;
    std::size_t headBytes = 0;  // the head, its closing empty line included
    std::size_t bodyBytes = 0;  // the body that belongs to the request
    // Refused: the status (400, 414, 431) the server answers at once, the head unparsed.
    int refusal = 0;
    // Whole: a status the library answers the head with (its body, if any, left unread), after
    // which the connection ends; 0 when the request is routed. The library logs these, which
    // the server's own refusals are not.
    int answerRefused = 0;
    bool expectsContinue = false;
    // The Idempotency-Key field as sent, blanks around it aside; "" when it was sent twice.
    std::optional<std::string> idempotencyKey;
    std::string accessToken;  // the access_token field, "" when none
    std::size_t requestBytes() const { return headBytes + bodyBytes; }
  };

  // Frames the next request at the start of `received`.
  static Framing frame(std::string_view received);

  // Where the head ends in what was received ("\r\n" after a line's "\n"); npos while it is
  // incomplete.
  static std::size_t headEnd(std::string_view received);

  // Whether a line of the head received so far ends in a bare "\n": HTTP/1.1 ends each with
  // "\r\n", and the library would skip such a line and wait for a head end that never comes.
  static bool bareLineEnd(std::string_view received);
};
