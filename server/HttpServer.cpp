#include "HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Reply.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

thread_local HttpServer::RequestState* tCurrent = nullptr;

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

void addressOf(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                      : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  if (rc != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    port = ntohs(a->sin6_port);
  }
  ip = text;
}

// One connection's socket as the library reads and writes it, with the limits of the current
// request: the head has a byte cap and a deadline, the body a deadline of its own.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(int fd, const std::atomic<socket_t>& listening) : fd_(fd), listening_(listening) {}

  // Waits for the first byte of the next request; false when the connection idles out, is
  // closed, or the server stops.
  bool waitForRequest() {
    if (pos_ < len_) return true;
    return waitFor(fd_, POLLIN, SteadyClock::now() + std::chrono::seconds(HttpServer::kKeepAliveSeconds),
                   listening_);
  }

  void beginRequest(HttpServer::RequestState* state) {
    state_ = state;
    inHead_ = true;
    headBytes_ = 0;
    firstLineDone_ = false;
    deadline_ = SteadyClock::now() + std::chrono::seconds(HttpServer::kHeadSeconds);
  }

  // The head was parsed: from here on the body is read, under its own deadline.
  void headDone() {
    inHead_ = false;
    deadline_ = SteadyClock::now() + std::chrono::seconds(HttpServer::kBodySeconds);
  }

  bool is_readable() const override {
    return pos_ < len_ || waitFor(fd_, POLLIN, ioDeadline(), listening_);
  }
  bool is_writable() const override { return waitFor(fd_, POLLOUT, ioDeadline(), listening_); }

  ssize_t read(char* ptr, size_t size) override {
    if (size == 0) return 0;
    if (pos_ == len_) {
      if (!waitFor(fd_, POLLIN, ioDeadline(), listening_)) return -1;
      ssize_t n;
      do {
        n = ::recv(fd_, buffer_, sizeof buffer_, 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
    }
    std::size_t n = std::min(size, len_ - pos_);
    if (inHead_) {
      if (headBytes_ + n > HttpServer::kMaxHeadBytes) {
        headTooLarge_ = true;
        return -1;
      }
      for (std::size_t i = 0; i < n && !firstLineDone_; ++i) {
        if (buffer_[pos_ + i] == '\n') {
          firstLineDone_ = true;
        } else if (state_) {
          ++state_->firstLineBytes;
        }
      }
      headBytes_ += n;
    }
    std::memcpy(ptr, buffer_ + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    // The library answers a head it could not read with a bare 400; this one is refused by ours.
    if (headTooLarge_) return -1;
    const auto deadline = SteadyClock::now() + std::chrono::seconds(HttpServer::kBodySeconds);
    std::size_t done = 0;
    while (done < size) {
      const auto slice = std::min(deadline, SteadyClock::now() + std::chrono::seconds(HttpServer::kIoSeconds));
      if (!waitFor(fd_, POLLOUT, slice, listening_)) return -1;
      const ssize_t n = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }

  // The head went over kMaxHeadBytes: within its request line (a long query) or after it.
  bool headTooLarge() const { return headTooLarge_; }
  bool requestLineTooLong() const { return headTooLarge_ && !firstLineDone_; }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, false, ip, port); }
  socket_t socket() const override { return fd_; }

 private:
  SteadyClock::time_point ioDeadline() const {
    return std::min(deadline_, SteadyClock::now() + std::chrono::seconds(HttpServer::kIoSeconds));
  }

  int fd_;
  const std::atomic<socket_t>& listening_;
  char buffer_[16 * 1024];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  HttpServer::RequestState* state_ = nullptr;
  bool inHead_ = true;
  bool firstLineDone_ = false;
  bool headTooLarge_ = false;
  std::size_t headBytes_ = 0;
  SteadyClock::time_point deadline_ = SteadyClock::now();
};

// A refusal the server makes on its own, before or instead of parsing a request: the envelope
// with `message`, and the connection closes.
std::string refusal(int status, const char* reason, const std::string& message) {
  const std::string body = Reply::fail(message).toJSON().dump();
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Sends `reply` and ends the connection without a reset: what the client still sends is read
// and dropped for a moment, so that closing with unread bytes does not discard the reply.
void refuseAndClose(int fd, const std::string& reply, const std::atomic<socket_t>& listening) {
  ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(fd, SHUT_WR);
  const auto deadline = SteadyClock::now() + std::chrono::seconds(HttpServer::kDrainSeconds);
  char sink[4096];
  while (waitFor(fd, POLLIN, deadline, listening) && ::recv(fd, sink, sizeof sink, 0) > 0) {
  }
}

// Methods whose body the library reads; any other method's body would be left on the wire.
bool methodReadsBody(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

// The refusal of a body, before it is read; the connection closes after the reply.
httplib::Server::HandlerResponse refuseBody(httplib::Response& res, int status) {
  if (tCurrent) tCurrent->closeAfter = true;
  res.status = status;
  return httplib::Server::HandlerResponse::Handled;
}

// Up to `limit` threads answer connections; one is started only when a connection finds every
// started one busy, so a server that is mostly idle (a test's) keeps a handful.
class GrowingThreadPool : public httplib::TaskQueue {
 public:
  explicit GrowingThreadPool(std::size_t limit) : limit_(limit) {}
  GrowingThreadPool(const GrowingThreadPool&) = delete;
  GrowingThreadPool& operator=(const GrowingThreadPool&) = delete;
  ~GrowingThreadPool() override = default;

  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(fn));
      if (idle_ < jobs_.size() && threads_.size() < limit_) threads_.emplace_back([this] { work(); });
    }
    cond_.notify_one();
  }

  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    cond_.notify_all();
    // No thread is started once stopping_ is set, so the list no longer changes.
    for (auto& t : threads_) t.join();
  }

 private:
  void work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ++idle_;
      cond_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
      --idle_;
      if (jobs_.empty()) return;  // stopping, and nothing left to answer
      auto fn = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      fn();
      lock.lock();
    }
  }

  const std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable cond_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace

HttpServer::HttpServer() {
  new_task_queue = [] { return new GrowingThreadPool(kWorkers); };
  set_payload_max_length(kMaxBodyBytes);
  set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.has_header("Transfer-Encoding")) return refuseBody(res, 411);
    if (req.has_header("Content-Length")) {
      const std::string length = req.get_header_value("Content-Length");
      if (length.empty() || length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos) {
        return refuseBody(res, 400);
      }
      const unsigned long long bytes = std::stoull(length);
      if (bytes > kMaxBodyBytes) return refuseBody(res, 413);
      if (bytes > 0 && !methodReadsBody(req.method)) return refuseBody(res, 400);
    }
    return HandlerResponse::Unhandled;
  });
}

const HttpServer::RequestState& HttpServer::current() {
  static const RequestState blank;
  return tCurrent ? *tCurrent : blank;
}

std::string HttpServer::describeForLog(const httplib::Request& req) {
  const RequestState& state = current();
  if (!state.headRead) {
    return "unreadable request (request line of " + std::to_string(state.firstLineBytes) + " bytes)";
  }
  std::string out = req.method + " " + req.path.substr(0, 200);
  if (req.path.size() > 200) out += "...";
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  int on = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  {
    ConnectionStream stream(sock, svr_sock_);
    for (int served = 0; served < kRequestsPerConnection; ++served) {
      if (!stream.waitForRequest()) break;
      RequestState state;
      tCurrent = &state;
      stream.beginRequest(&state);
      bool connectionClosed = false;
      const bool last = served + 1 == kRequestsPerConnection;
      const bool ok = process_request(stream, last, connectionClosed, [&](httplib::Request& req) {
        state.headRead = true;
        stream.headDone();
        // Several ranges would be answered as one multipart body with a part per range, ranges
        // that may overlap or repeat: far more bytes than the file. The whole file instead.
        if (req.ranges.size() > 1) req.ranges.clear();
      });
      tCurrent = nullptr;
      if (stream.headTooLarge()) {
        refuseAndClose(sock,
                       stream.requestLineTooLong() ? refusal(414, "URI Too Long", "请求地址过长")
                                                   : refusal(431, "Request Header Fields Too Large", "请求头过大"),
                       svr_sock_);
        break;
      }
      if (!ok || connectionClosed || !state.headRead || state.closeAfter) break;
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}
