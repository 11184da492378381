#include "ConnectionStream.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "ClientConnection.h"
#include "HttpServer.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Waits for `events` on `fd` until `deadline`, in short slices so that a stopping server is
// noticed; true when ready.
bool waitFor(int fd, short events, SteadyClock::time_point deadline, const std::atomic<socket_t>& listening) {
  for (;;) {
    if (listening == INVALID_SOCKET) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
    if (rc > 0) return true;
    if (rc < 0 && errno != EINTR) return false;
  }
}

}  // namespace

bool ConnectionStream::is_writable() const {
  return waitFor(fd_, POLLOUT, SteadyClock::now() + std::chrono::seconds(HttpServer::kIoSeconds), listening_);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  const std::size_t n = std::min(size, request_.size() - pos_);
  std::memcpy(ptr, request_.data() + pos_, n);
  pos_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  // The poller already asked for the body: the library's own "100 Continue" is not sent again
  // (written at once, or as its line and then the empty line).
  std::string_view data(ptr, size);
  if (skipContinue_) {
    skipContinue_ = false;
    if (data.substr(0, 13) == kContinue.substr(0, 13)) {
      skippingBlank_ = data.size() < kContinue.size();
      return static_cast<ssize_t>(size);
    }
  }
  if (skippingBlank_) {
    skippingBlank_ = false;
    if (data == "\r\n") return static_cast<ssize_t>(size);
  }
  std::string head;
  if (!headSeen_ && data.starts_with("HTTP/1.1 ") && !data.starts_with("HTTP/1.1 1")) {
    headSeen_ = true;
    if (announcesClose(data, head)) data = head;
  }
  if (!send(data)) return -1;
  return static_cast<ssize_t>(size);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const { socketAddress(fd_, true, ip, port); }

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const { socketAddress(fd_, false, ip, port); }

// The library announces Keep-Alive unless it was told before reading the request that the
// connection ends; a request refused while it is read (its head unreadable, its body refused)
// ends the connection too, and its reply's head (written whole, in one piece) says so.
bool ConnectionStream::announcesClose(std::string_view data, std::string& head) {
  const HttpServer::RequestState& state = HttpServer::current();
  if (state.headRead && !state.closeAfter) return false;
  const std::size_t end = data.find("\r\n\r\n");
  const std::size_t at = data.find("\r\nKeep-Alive: ");
  if (end == std::string_view::npos || at == std::string_view::npos || at > end) return false;
  const std::size_t lineEnd = data.find("\r\n", at + 2);
  head.reserve(data.size());
  head.append(data.substr(0, at)).append("\r\nConnection: close").append(data.substr(lineEnd));
  return true;
}

bool ConnectionStream::send(std::string_view data) {
  const auto deadline = SteadyClock::now() + std::chrono::seconds(HttpServer::kBodySeconds);
  std::size_t done = 0;
  while (done < data.size()) {
    const auto slice = std::min(deadline, SteadyClock::now() + std::chrono::seconds(HttpServer::kIoSeconds));
    if (!waitFor(fd_, POLLOUT, slice, listening_)) return false;
    const ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
