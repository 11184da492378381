#pragma once
// One whole request (head and body, as the poller received them) as the library reads it, and
// the connection's socket as it writes the reply. Past the request the stream reads as ended, so
// a body without a length is empty and the library never reads into the next request: where a
// request ends is the framer's to say (HeadFramer), never the library's. It leaves out reading
// from the socket, which is the poller's and the worker's.
#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

class ConnectionStream : public httplib::Stream {
 public:
  // The library's own interim reply to "Expect: 100-continue".
  static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

  // `listening`: the server's listening socket, INVALID_SOCKET once it stops, which ends a wait
  // to write. `continueSent`: the poller already asked the client for the body.
  ConnectionStream(int fd, const std::atomic<socket_t>& listening, std::string_view request, bool continueSent)
      : fd_(fd), listening_(listening), request_(request), skipContinue_(continueSent) {}

  bool is_readable() const override { return true; }
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

 private:
  static bool announcesClose(std::string_view data, std::string& head);
  bool send(std::string_view data);

  int fd_;
  const std::atomic<socket_t>& listening_;
  std::string_view request_;
  std::size_t pos_ = 0;
  bool skipContinue_ = false;
  bool skippingBlank_ = false;
  bool headSeen_ = false;
};
