#pragma once
// The HTTP layer of the demo server: the library's routing and parsing, with a connection loop
// of our own that a slow or hostile client cannot stall:
//   - a request's head (request line and header fields) must arrive within kHeadSeconds and
//     kMaxHeadBytes, its body within kBodySeconds, each read and write waits kIoSeconds at most;
//     a head over the cap is answered 431 (414 when the request line alone is over it);
//   - a body is refused before it is read when it is larger than kMaxBodyBytes, chunked, or
//     sent with a method whose body would not be read (a GET with a body): left unread it would
//     be taken for the next request on the connection, which is then closed instead;
//   - an idle kept-alive connection is closed after kKeepAliveSeconds;
//   - up to kWorkers threads answer connections (started as they are needed), with TCP_NODELAY
//     so small replies go out at once.
#include <httplib.h>

#include <cstddef>
#include <string>

class HttpServer : public httplib::Server {
 public:
  static constexpr std::size_t kMaxHeadBytes = 32 * 1024;
  static constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;
  static constexpr int kHeadSeconds = 10;
  static constexpr int kBodySeconds = 60;
  static constexpr int kIoSeconds = 5;
  static constexpr int kKeepAliveSeconds = 5;
  static constexpr int kDrainSeconds = 1;
  static constexpr int kRequestsPerConnection = 1000;
  static constexpr int kWorkers = 192;

  HttpServer();

  // How the request being answered on this thread was read, for the logger.
  struct RequestState {
    bool headRead = false;           // request line and header fields parsed
    std::size_t firstLineBytes = 0;  // length of the request line as received
    bool closeAfter = false;         // the connection ends after this reply
  };
  // The state of the request answered on the calling thread; a blank one outside a request.
  static const RequestState& current();
  // "METHOD /path" of a parsed request, cut and with control characters replaced; for an
  // unreadable one only its length. Never the query or the body.
  static std::string describeForLog(const httplib::Request& req);

 private:
  bool process_and_close_socket(socket_t sock) override;
};
