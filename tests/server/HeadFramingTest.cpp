// The server's framer and the HTTP library read the same request bytes: wherever the framer lets
// a request through, the library ends its head and body where the framer does.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "HeadFramer.h"

namespace {

// Exactly the bytes given, then the end of the stream; counts what the library took.
class BytesStream : public httplib::Stream {
 public:
  // Holds a view, not a copy: the bytes must outlive the stream, which LibraryReader::read ensures
  // by building the stream inside the call that uses it.
  explicit BytesStream(std::string_view bytes) : bytes_(bytes) {}
  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    // Hands over at most what is left. With 79 bytes and 74 taken, a request for 4096 gets 5, and
    // every later read gets 0, which the library takes as the end of the stream.
    const std::size_t n = std::min(size, bytes_.size() - taken_);
    std::memcpy(ptr, bytes_.data() + taken_, n);
    taken_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 1;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override { get_remote_ip_and_port(ip, port); }
  socket_t socket() const override { return INVALID_SOCKET; }
  // Sampled by the route handler at routing time, so it is how far the library had read when it
  // passed the request on.
  std::size_t taken() const { return taken_; }

 private:
  std::string_view bytes_;
  std::size_t taken_ = 0;
};

// The library's own reading of a request: a server of its own with no handler but one that notes
// where the request ended and what its body was.
class LibraryReader : public httplib::Server {
 public:
  // What one request left behind. routed stays false when the library refused the request or
  // reached no handler, and the other fields then keep their defaults.
  struct Reading {
    bool routed = false;
    std::size_t requestBytes = 0;
    std::string body;
  };

  // The same handler is registered under five methods, each with a pattern matching every path, so
  // any request the library accepts in those methods reaches it.
  LibraryReader() {
    const auto note = [this](const httplib::Request& req, httplib::Response&) {
      reading_.routed = true;
      reading_.requestBytes = stream_->taken();
      reading_.body = req.body;
    };
    Get("/.*", note);
    Post("/.*", note);
    Put("/.*", note);
    Patch("/.*", note);
    Delete("/.*", note);
  }

  // Each call starts from a fresh stream and an empty Reading, so a case the library does not
  // route cannot report the previous case's values.
  Reading read(std::string_view bytes) {
    BytesStream stream(bytes);
    // stream_ points at a local and is set only for the span of process_request. It is cleared
    // afterwards so that no handler can reach a stream that is gone.
    stream_ = &stream;
    reading_ = Reading{};
    bool closed = false;
    // Closes after this one request and sets nothing up on it. The return value and closed go
    // unused: the outcome is read from reading_.
    process_request(stream, true, closed, [](httplib::Request&) {});
    stream_ = nullptr;
    return reading_;
  }

 private:
  BytesStream* stream_ = nullptr;
  Reading reading_;
};

TEST(HeadFraming, TheLibraryFramesEveryRequestTheFramerLetsThroughAsTheFramerDoes) {
  struct Case {
    const char* what;
    std::string bytes;
    bool letThrough;
  };
  const std::string post = "POST /api/Feedback/SubmitFeedback HTTP/1.1\r\nHost: x\r\n";
  const Case cases[] = {
      {"a length", post + "Content-Length: 5\r\n\r\nhello", true},
      {"a length's name in any case", post + "content-LENGTH:5\r\n\r\nhello", true},
      {"blanks and tabs around a length", post + "Content-Length: \t5 \t\r\n\r\nhello", true},
      {"a length with leading zeros", post + "Content-Length: 005\r\n\r\nhello", true},
      {"no length", "GET /api/App/Init HTTP/1.1\r\nHost: x\r\n\r\n", true},
      {"HTTP/1.0 without Host", "POST /x HTTP/1.0\r\nContent-Length: 5\r\n\r\nhello", true},
      {"a blank before the colon of a length", post + "Content-Length : 5\r\n\r\nhello", false},
      {"a tab before the colon of a length", post + "Content-Length\t: 5\r\n\r\nhello", false},
      {"a blank before the colon of Transfer-Encoding",
       post + "Transfer-Encoding : chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false},
      {"Transfer-Encoding", post + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false},
      {"a length beside Transfer-Encoding", post + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\nhello", false},
      {"two lengths alike", post + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello", false},
      {"two lengths apart", post + "Content-Length: 2\r\nContent-Length: 5\r\n\r\nhello", false},
      {"a list of lengths", post + "Content-Length: 5, 5\r\n\r\nhello", false},
      {"a length with a sign", post + "Content-Length: +5\r\n\r\nhello", false},
      {"a negative length", post + "Content-Length: -5\r\n\r\nhello", false},
      {"a length escaped as in a url", post + "Content-Length: %35\r\n\r\nhello", false},
      {"a length with more after it", post + "Content-Length: 5 5\r\n\r\nhello", false},
      {"a length too long to hold", post + "Content-Length: 18446744073709551621\r\n\r\nhello", false},
      {"a folded length", post + "Content-Length:\r\n 5\r\n\r\nhello", false},
      {"a length after a blank", post + " Content-Length: 5\r\n\r\nhello", false},
      {"a carriage return inside a length", post + "Content-Length: 5\rX: 1\r\n\r\nhello", false},
      {"a name with a character outside the token ones", post + "Content-Length\x01: 5\r\n\r\nhello", false},
  };
  LibraryReader library;
  for (const Case& c : cases) {
    const HeadFramer::Framing framer = HeadFramer::frame(c.bytes);
    // Let through only when the framer neither refused the request outright nor set answerRefused.
    const bool letThrough = framer.state != HeadFramer::Framing::State::Refused && framer.answerRefused == 0;
    EXPECT_EQ(letThrough, c.letThrough) << c.what;
    // The library is asked only about requests the framer lets through; for the rest, the framer's
    // verdict is the whole check.
    if (!letThrough) continue;
    // Every let-through case holds its whole body, so the framer must have found the request
    // complete. ASSERT stops here, since the offsets below mean nothing otherwise.
    ASSERT_EQ(framer.state, HeadFramer::Framing::State::Whole) << c.what;
    const LibraryReader::Reading read = library.read(c.bytes);
    EXPECT_TRUE(read.routed) << c.what;
    // For "a length" the head is 74 bytes (44 request line, 9 Host, 19 length field, 2 blank line)
    // and the body is 5, so a library that agrees ends at byte 79.
    EXPECT_EQ(read.requestBytes, framer.requestBytes()) << c.what;
    // The body must be the same bytes as the framer's slice after the head, not only the same
    // count.
    EXPECT_EQ(read.body, c.bytes.substr(framer.headBytes, framer.bodyBytes)) << c.what;
  }
}

}  // namespace
