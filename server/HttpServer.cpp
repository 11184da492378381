#include "HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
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
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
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

// One connection's socket as the library reads and writes it for one request, starting with
// the bytes the poller already received, with the limits of the request: the head has a byte
// cap, the body a deadline.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(int fd, const std::atomic<socket_t>& listening, std::string received,
                   HttpServer::RequestState* state)
      : fd_(fd), listening_(listening), buffer_(std::move(received)), state_(state) {}

  // The head was parsed: from here on the body is read, under its own deadline.
  void headDone() {
    inHead_ = false;
    deadline_ = SteadyClock::now() + std::chrono::seconds(HttpServer::kBodySeconds);
  }

  // What was received past the request: the start of the next one.
  std::string rest() const { return buffer_.substr(pos_); }

  bool is_readable() const override {
    return pos_ < buffer_.size() || waitFor(fd_, POLLIN, ioDeadline(), listening_);
  }
  bool is_writable() const override { return waitFor(fd_, POLLOUT, ioDeadline(), listening_); }

  ssize_t read(char* ptr, size_t size) override {
    if (size == 0) return 0;
    if (pos_ == buffer_.size()) {
      if (!waitFor(fd_, POLLIN, ioDeadline(), listening_)) return -1;
      char chunk[16 * 1024];
      ssize_t n;
      do {
        n = ::recv(fd_, chunk, sizeof chunk, 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      buffer_.assign(chunk, static_cast<std::size_t>(n));
      pos_ = 0;
    }
    std::size_t n = std::min(size, buffer_.size() - pos_);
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
    std::memcpy(ptr, buffer_.data() + pos_, n);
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
  std::string buffer_;
  std::size_t pos_ = 0;
  HttpServer::RequestState* state_ = nullptr;
  bool inHead_ = true;
  bool firstLineDone_ = false;
  bool headTooLarge_ = false;
  std::size_t headBytes_ = 0;
  SteadyClock::time_point deadline_ = SteadyClock::now() + std::chrono::seconds(HttpServer::kHeadSeconds);
};

// Where a request head ends in what was received (the library ends it at an empty line, "\r\n"
// after a line's "\n"); npos while it is incomplete.
std::size_t headEnd(const std::string& received) {
  const std::size_t at = received.find("\n\r\n");
  return at == std::string::npos ? at : at + 3;
}

// A refusal the server makes on its own, before or instead of parsing a request: the envelope
// with `message`, and the connection closes.
std::string refusalReply(int status, const char* reason, const std::string& message) {
  const std::string body = Reply::fail(message).toJSON().dump();
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// The refusal of a head over the cap: 414 when not even its request line ended within it.
std::string headRefusal(bool requestLineTooLong) {
  return requestLineTooLong ? refusalReply(414, "URI Too Long", "请求地址过长")
                            : refusalReply(431, "Request Header Fields Too Large", "请求头过大");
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

struct HttpServer::Connection {
  int fd = -1;
  std::string address;
  std::string received;  // bytes read and not yet parsed: the start of the next request
  int served = 0;
  SteadyClock::time_point deadline;
  bool counted = false;   // counts towards its address's cap
  bool draining = false;  // refused: what still comes is dropped until the client closes
};

// The task queue the library's listen loop hands accepted sockets to. It answers nothing itself:
// one poller thread holds every connection that waits for a request head (new, kept alive,
// half-sent) and passes a connection to a worker once a whole head is there.
class HttpServer::Hub : public httplib::TaskQueue {
 public:
  explicit Hub(HttpServer& server) : server_(server), workers_(kWorkers) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = wake_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &e);
    server_.hub_ = this;
    thread_ = std::thread([this] { run(); });
  }
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;
  ~Hub() override {
    server_.hub_ = nullptr;
    ::close(wake_);
    ::close(epoll_);
  }

  // The listen loop's hand-over of an accepted socket: adopted at once, on its thread.
  void enqueue(std::function<void()> fn) override { fn(); }

  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wakePoller();
    if (thread_.joinable()) thread_.join();
    // Workers end what they hold (the closed listening socket ends their waits); what they
    // hand back now is closed.
    workers_.shutdown();
    for (auto& [fd, c] : parked_) close(*c);
    parked_.clear();
    for (auto& c : incoming_) close(*c);
    incoming_.clear();
  }

  void adopt(int fd) {
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    int port = 0;
    addressOf(fd, true, c->address, port);
    bool refused = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      int& open = perAddress_[c->address];
      if (open >= kConnectionsPerAddress) {
        refused = true;
      } else {
        ++open;
        c->counted = true;
      }
    }
    if (refused) {
      refuse(*c, refusalReply(503, "Service Unavailable", "服务器繁忙，请稍后再试"));
    } else {
      c->deadline = SteadyClock::now() + std::chrono::seconds(kHeadSeconds);
    }
    handOver(std::move(c));
  }

  // A worker's connection after a reply, waiting for its next request.
  void park(std::shared_ptr<Connection> c) {
    c->deadline = SteadyClock::now() + std::chrono::seconds(kHeadSeconds);
    handOver(std::move(c));
  }

  void close(Connection& c) {
    uncount(c);
    if (c.fd < 0) return;
    ::shutdown(c.fd, SHUT_RDWR);
    ::close(c.fd);
    c.fd = -1;
  }

 private:
  void uncount(Connection& c) {
    if (!c.counted) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = perAddress_.find(c.address);
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
    c.counted = false;
  }

  void wakePoller() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
  }

  void handOver(std::shared_ptr<Connection> c) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!stopping_) {
        incoming_.push_back(std::move(c));
        c = nullptr;
      }
    }
    if (c) {
      close(*c);
    } else {
      wakePoller();
    }
  }

  // Sends the reply, stops counting the connection and drops what the client still sends for a
  // moment before it is closed: closed with unread bytes, the reply could be lost in a reset.
  void refuse(Connection& c, const std::string& reply) {
    [[maybe_unused]] const auto n = ::send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(c.fd, SHUT_WR);
    uncount(c);
    c.draining = true;
    c.received.clear();
    c.deadline = SteadyClock::now() + std::chrono::seconds(kDrainSeconds);
  }

  void dispatch(std::shared_ptr<Connection> c) {
    workers_.enqueue([this, c] {
      for (;;) {
        if (!server_.serve(*c)) return close(*c);
        // A pipelined request whose head is already here is answered at once.
        if (headEnd(c->received) != std::string::npos) continue;
        switch (awaitNext(*c)) {
          case Next::Serve: continue;
          case Next::Park: return park(c);
          case Next::Close: return close(*c);
        }
      }
    });
  }

  enum class Next { Serve, Park, Close };
  // A client's next request mostly follows its reply at once: it is waited for a moment on the
  // worker, which spares the connection the way through the poller. A worker is held no longer
  // than kLingerMilliseconds; a head that has only begun by then is read by the poller.
  Next awaitNext(Connection& c) {
    pollfd p{c.fd, POLLIN, 0};
    if (::poll(&p, 1, kLingerMilliseconds) <= 0) return Next::Park;
    char chunk[16 * 1024];
    for (;;) {
      const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n <= 0) return Next::Close;
      c.received.append(chunk, static_cast<std::size_t>(n));
      if (headEnd(c.received) != std::string::npos || c.received.size() > kMaxHeadBytes) break;
    }
    const std::size_t end = headEnd(c.received);
    return end != std::string::npos && end <= kMaxHeadBytes ? Next::Serve : Next::Park;
  }

  void unpark(Connection& c) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    parked_.erase(c.fd);
  }

  void run() {
    epoll_event events[128];
    auto nextSweep = SteadyClock::now();
    for (;;) {
      const int n = ::epoll_wait(epoll_, events, 128, 100);
      std::vector<std::shared_ptr<Connection>> fresh;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        fresh.swap(incoming_);
      }
      for (auto& c : fresh) {
        if (!c->draining && headEnd(c->received) != std::string::npos) {
          dispatch(std::move(c));
          continue;
        }
        epoll_event e{};
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.fd = c->fd;
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, c->fd, &e) != 0) {
          close(*c);
          continue;
        }
        parked_[c->fd] = std::move(c);
      }
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == wake_) {
          std::uint64_t count;
          [[maybe_unused]] const auto r = ::read(wake_, &count, sizeof count);
          continue;
        }
        auto it = parked_.find(fd);
        if (it != parked_.end()) receive(it->second);
      }
      const auto now = SteadyClock::now();
      if (now >= nextSweep) {
        nextSweep = now + std::chrono::milliseconds(100);
        std::vector<std::shared_ptr<Connection>> late;
        for (const auto& [fd, c] : parked_) {
          if (c->deadline <= now) late.push_back(c);
        }
        for (auto& c : late) {
          unpark(*c);
          close(*c);
        }
      }
    }
  }

  // Reads what arrived on a parked connection, up to a whole head.
  void receive(std::shared_ptr<Connection> c) {
    char chunk[16 * 1024];
    for (;;) {
      const ssize_t n = ::recv(c->fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n <= 0) {  // closed by the client, or failed
        unpark(*c);
        close(*c);
        return;
      }
      if (c->draining) continue;
      c->received.append(chunk, static_cast<std::size_t>(n));
      if (headEnd(c->received) != std::string::npos || c->received.size() > kMaxHeadBytes) break;
    }
    if (c->draining) return;
    const std::size_t end = headEnd(c->received);
    if (end != std::string::npos && end <= kMaxHeadBytes) {
      unpark(*c);
      dispatch(std::move(c));
    } else if (c->received.size() > kMaxHeadBytes) {
      const std::size_t lineEnd = c->received.find('\n');
      refuse(*c, headRefusal(lineEnd == std::string::npos || lineEnd >= kMaxHeadBytes));
    }
  }

  HttpServer& server_;
  GrowingThreadPool workers_;
  int epoll_ = -1;
  int wake_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  // Guarded by mutex_: connections handed to the poller, open connections per address.
  std::vector<std::shared_ptr<Connection>> incoming_;
  std::map<std::string, int> perAddress_;
  bool stopping_ = false;
  // The poller thread's own: connections waiting for a head, by socket.
  std::unordered_map<int, std::shared_ptr<Connection>> parked_;
};

HttpServer::HttpServer() {
  new_task_queue = [this] { return new Hub(*this); };
  // What the Keep-Alive header announces: the poller's wait for the next head.
  set_keep_alive_timeout(kHeadSeconds);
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

HttpServer::~HttpServer() = default;

void HttpServer::deepenListenQueue() {
  // The library listens with a queue of 5; listening again changes only the depth, which the
  // kernel caps at its own limit (net.core.somaxconn).
  ::listen(svr_sock_, std::numeric_limits<int>::max());
}

bool HttpServer::bind_to_port(const std::string& host, int port, int socket_flags) {
  if (!httplib::Server::bind_to_port(host, port, socket_flags)) return false;
  deepenListenQueue();
  return true;
}

int HttpServer::bind_to_any_port(const std::string& host, int socket_flags) {
  const int port = httplib::Server::bind_to_any_port(host, socket_flags);
  if (port > 0) deepenListenQueue();
  return port;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  if (hub_) {
    hub_->adopt(sock);
  } else {
    ::close(sock);
  }
  return true;
}

bool HttpServer::serve(Connection& connection) {
  RequestState state;
  ConnectionStream stream(connection.fd, svr_sock_, std::move(connection.received), &state);
  connection.received.clear();
  tCurrent = &state;
  bool connectionClosed = false;
  const bool last = ++connection.served >= kRequestsPerConnection;
  const bool ok = process_request(stream, last, connectionClosed, [&](httplib::Request& req) {
    state.headRead = true;
    stream.headDone();
    // Several ranges would be answered as one multipart body with a part per range, ranges
    // that may overlap or repeat: far more bytes than the file. The whole file instead.
    if (req.ranges.size() > 1) req.ranges.clear();
  });
  tCurrent = nullptr;
  if (stream.headTooLarge()) {
    const std::string reply = headRefusal(stream.requestLineTooLong());
    ::send(connection.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return false;
  }
  if (!ok || connectionClosed || !state.headRead || state.closeAfter || last) return false;
  connection.received = stream.rest();
  return true;
}
