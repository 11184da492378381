#include "HttpServer.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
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
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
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

// The library's own interim reply to "Expect: 100-continue".
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// One whole request (head and body, as the poller received them) as the library reads it, and
// the connection's socket as it writes the reply. Past the request the stream reads as ended, so
// a body without a length is empty and the library never reads into the next request.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(int fd, const std::atomic<socket_t>& listening, std::string_view request, bool continueSent)
      : fd_(fd), listening_(listening), request_(request), skipContinue_(continueSent) {}

  bool is_readable() const override { return true; }
  bool is_writable() const override {
    return waitFor(fd_, POLLOUT, SteadyClock::now() + std::chrono::seconds(HttpServer::kIoSeconds), listening_);
  }

  ssize_t read(char* ptr, size_t size) override {
    const std::size_t n = std::min(size, request_.size() - pos_);
    std::memcpy(ptr, request_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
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

  void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, false, ip, port); }
  socket_t socket() const override { return fd_; }

 private:
  // The library announces Keep-Alive unless it was told before reading the request that the
  // connection ends; a request refused while it is read (its head unreadable, its body refused)
  // ends the connection too, and its reply's head (written whole, in one piece) says so.
  static bool announcesClose(std::string_view data, std::string& head) {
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

  bool send(std::string_view data) {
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

  int fd_;
  const std::atomic<socket_t>& listening_;
  std::string_view request_;
  std::size_t pos_ = 0;
  bool skipContinue_ = false;
  bool skippingBlank_ = false;
  bool headSeen_ = false;
};

// Where a request head ends in what was received (the library ends it at an empty line, "\r\n"
// after a line's "\n"); npos while it is incomplete.
std::size_t headEnd(const std::string& received) {
  const std::size_t at = received.find("\n\r\n");
  return at == std::string::npos ? at : at + 3;
}

// Whether a line of the head received so far ends in a bare "\n": HTTP/1.1 ends each with
// "\r\n", and the library would skip such a line and wait for a head end that never comes.
bool bareLineEnd(std::string_view received) {
  const std::string_view head = received.substr(0, HttpServer::kMaxHeadBytes);
  for (std::size_t at = head.find('\n'); at != std::string_view::npos; at = head.find('\n', at + 1)) {
    if (at == 0 || head[at - 1] != '\r') return true;
    if (at >= 2 && head[at - 2] == '\n') return false;  // the empty line that ends the head
  }
  return false;
}

// A refusal the server makes on its own, before or instead of parsing a request: the envelope
// with `message`, and the connection closes.
std::string refusalReply(int status, const char* reason, const std::string& message) {
  const std::string body = Reply::fail(message).toJSON().dump();
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// The API's answer to a request that needs a log-in and has none, as a refusal that ends the
// connection (its body is left unread).
std::string notLoggedInReply() {
  const std::string body = Reply::fail("请先登录", ReplyCode::kNotLoggedIn).toJSON().dump();
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

std::string busyReply() { return refusalReply(503, "Service Unavailable", "服务器繁忙，请稍后再试"); }

// Methods whose body the library reads; any other method's body would be left on the wire.
bool methodReadsBody(std::string_view method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

// Why a body is refused before it is read (0: it is read): chunked (411), larger than the server
// takes or a form larger than the library parses (413), or sent with a method whose body is
// never read (400). Left unread, it would be taken for the next request: the connection closes.
int bodyRefusal(std::string_view method, unsigned long long bytes, bool chunked, std::string_view contentType) {
  if (chunked) return 411;
  if (bytes > HttpServer::kMaxBodyBytes) return 413;
  if (bytes > HttpServer::kMaxFormBytes && contentType.starts_with("application/x-www-form-urlencoded")) return 413;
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

// What the bytes received on a connection hold of its next request.
struct Framing {
  enum class State { NeedHead, NeedBody, Whole, Refused };
  State state = State::NeedHead;
  std::size_t headBytes = 0;  // the head, its closing empty line included
  std::size_t bodyBytes = 0;  // the body that belongs to the request
  bool expectsContinue = false;
  std::optional<std::string> idempotencyKey;  // see RequestState
  std::string accessToken;                    // the access_token field, "" when none
  std::string refusal;  // the reply to a head that breaks a limit
  std::size_t requestBytes() const { return headBytes + bodyBytes; }
};

Framing refused(std::string reply) {
  Framing f;
  f.state = Framing::State::Refused;
  f.refusal = std::move(reply);
  return f;
}

// Frames the next request as the library will read it: lines are measured with their line end,
// header fields count only when they end in "\r\n", names are matched in any case. A body is
// the Content-Length bytes after the head when the method's body is read and no refusal of the
// head (bodyRefusal()) ends the connection first; else the request is its head alone.
Framing frame(const std::string& received) {
  const std::size_t end = headEnd(received);
  const std::size_t scanned = end == std::string::npos ? received.size() : end;
  if (bareLineEnd(received)) return refused(refusalReply(400, "Bad Request", "请求格式不正确"));
  std::string_view method, contentType;
  bool typed = false;
  std::vector<std::string_view> lengths;
  bool chunked = false, expectsContinue = false;
  // What HTTP/1.1 does not allow: a field line without a name and colon, a NUL byte, no Host.
  bool malformed = false, host = false, version11 = false;
  std::optional<std::string> idempotencyKey;
  std::string accessToken;
  bool firstLine = true;
  for (std::size_t start = 0; start < scanned;) {
    const std::size_t newline = received.find('\n', start);
    const bool complete = newline != std::string::npos && newline < scanned;
    const std::size_t bytes = (complete ? newline + 1 : scanned) - start;
    if (bytes > HttpServer::kMaxLineBytes) {
      return refused(firstLine ? refusalReply(414, "URI Too Long", "请求地址过长")
                               : refusalReply(431, "Request Header Fields Too Large", "请求头过大"));
    }
    if (!complete) break;
    const std::string_view line(received.data() + start, bytes);
    if (line.find('\0') != std::string_view::npos) malformed = true;
    if (firstLine) {
      method = line.substr(0, line.find(' '));
      version11 = trimmed(line.substr(line.rfind(' ') + 1)).starts_with("HTTP/1.1");
    } else if (line.size() > 2 && line.substr(line.size() - 2) == "\r\n") {
      const std::string_view field = line.substr(0, line.size() - 2);
      const std::size_t colon = field.find(':');
      if (colon == std::string_view::npos || colon == 0 || field.front() == ' ' || field.front() == '\t') {
        malformed = true;
      } else {
        const std::string_view name = field.substr(0, colon), value = trimmed(field.substr(colon + 1));
        if (sameLetters(name, "Content-Length")) lengths.push_back(value);
        if (sameLetters(name, "Transfer-Encoding")) chunked = true;
        if (sameLetters(name, "Content-Type") && !std::exchange(typed, true)) contentType = value;
        if (sameLetters(name, "Expect") && value == "100-continue") expectsContinue = true;
        if (sameLetters(name, "Host")) host = true;
        if (sameLetters(name, "access_token")) accessToken = value;
        // As sent: the library drops an empty field and decodes %XX in the others. Twice: no key.
        if (sameLetters(name, "Idempotency-Key")) idempotencyKey = idempotencyKey ? "" : std::string(value);
      }
    }
    firstLine = false;
    start = newline + 1;
  }
  if (end == std::string::npos || end > HttpServer::kMaxHeadBytes) {
    if (received.size() <= HttpServer::kMaxHeadBytes) return Framing{};
    return refused(refusalReply(431, "Request Header Fields Too Large", "请求头过大"));
  }
  if (malformed || (version11 && !host)) return refused(refusalReply(400, "Bad Request", "请求格式不正确"));
  Framing f;
  f.headBytes = end;
  f.expectsContinue = expectsContinue;
  f.idempotencyKey = std::move(idempotencyKey);
  f.accessToken = std::move(accessToken);
  if (!lengths.empty()) {
    const std::string_view length = lengths.front();
    const bool digits = !length.empty() && length.size() <= 12 &&
                        length.find_first_not_of("0123456789") == std::string_view::npos;
    // Two lengths would leave the request's end to whichever one is read.
    if (!digits || lengths.size() > 1) return refused(refusalReply(400, "Bad Request", "请求格式不正确"));
    const unsigned long long bytes = std::stoull(std::string(length));
    if (bodyRefusal(method, bytes, chunked, contentType) == 0) f.bodyBytes = static_cast<std::size_t>(bytes);
  }
  f.state = received.size() >= f.requestBytes() ? Framing::State::Whole : Framing::State::NeedBody;
  return f;
}

// The refusal of a body, before it is read; the connection closes after the reply.
httplib::Server::HandlerResponse refuseBody(httplib::Response& res, int status) {
  if (tCurrent) tCurrent->closeAfter = true;
  res.status = status;
  return httplib::Server::HandlerResponse::Handled;
}

}  // namespace

// Up to `limit` threads answer connections; one is started only when a connection finds every
// started one busy, so a server that is mostly idle (a test's) keeps a handful.
class HttpServer::WorkerPool : public httplib::TaskQueue {
 public:
  explicit WorkerPool(std::size_t limit) : limit_(limit) {}
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool() override = default;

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

struct HttpServer::Connection {
  int fd = -1;
  std::string address;
  std::string received;  // bytes read and not yet answered: the next request, or its start
  int served = 0;
  SteadyClock::time_point deadline;  // for the head, the whole body, or the client's close
  bool counted = false;              // counts towards its address's cap
  bool overCap = false;              // opened with every connection the server keeps taken
  // While a body arrives in the poller: since when, and where the request ends.
  bool awaitingBody = false;
  SteadyClock::time_point bodySince;
  std::size_t headBytes = 0, requestBytes = 0;
  std::size_t heldBytes = 0;   // of the body, counted in the poller's budget
  bool continueSent = false;   // the poller asked the client for the body
  // Ending: the reply is sent and what still comes is dropped until the client closes.
  bool draining = false;
  SteadyClock::time_point drainEnd;
  // Waiting in the poller for its next request (opened, or handed back after a reply) since
  // when, and listed among the connections that may be closed to make room.
  SteadyClock::time_point waitingSince;
  bool listed = false;
};

// The task queue the library's listen loop hands accepted sockets to. It answers nothing itself:
// one poller thread holds every connection that waits for a request (new, kept alive, half-sent)
// and passes a connection to a worker once its whole request is there.
class HttpServer::Hub : public httplib::TaskQueue {
 public:
  explicit Hub(HttpServer& server)
      : server_(server),
        workers_(kWorkers),
        cap_(connectionCap(server.openFiles_)),
        // Past the cap a connection still gets its 503 and a moment to read it, up to here.
        ceiling_(cap_ + std::max(1L, (server.openFiles_ - cap_) / 2)) {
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
    taken_.notify_all();
    wakePoller();
    if (thread_.joinable()) thread_.join();
    // Workers end what they hold (the closed listening socket ends their waits); what they
    // hand back now is closed.
    workers_.shutdown();
    for (auto& [fd, c] : parked_) close(*c);
    parked_.clear();
    for (auto& c : incoming_) close(*c);
    incoming_.clear();
    for (auto& [address, waiting] : waitingTurn_) {
      for (auto& c : waiting) close(*c);
    }
    waitingTurn_.clear();
  }

  void adopt(int fd) {
    auto c = std::make_shared<Connection>();
    int port = 0;
    addressOf(fd, true, c->address, port);
    bool full = false, refused = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (open_ >= ceiling_) {
        full = true;
      } else {
        ++open_;
        c->fd = fd;
        int& open = perAddress_[c->address];
        if (open >= kConnectionsPerAddress) {
          refused = true;
        } else {
          ++open;
          c->counted = true;
          c->overCap = open_ > cap_;
          if (c->overCap) ++overCapPending_;
        }
      }
    }
    if (full) {
      // No room even for a refusal that waits to be read.
      const std::string reply = busyReply();
      [[maybe_unused]] const auto n = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(fd);
      return;
    }
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (refused) {
      refuse(*c, busyReply());
    } else {
      c->deadline = SteadyClock::now() + std::chrono::seconds(kHeadSeconds);
    }
    const bool overCap = c->overCap;
    handOver(std::move(c));
    // Past the cap, connections are accepted only as fast as the poller makes room for them:
    // those opened faster wait in the listen queue. A few are handed over at a time, so that
    // one wake of the poller takes several and a client that keeps reopening its connections
    // holds up the queue no more than need be.
    if (overCap) {
      std::unique_lock<std::mutex> lock(mutex_);
      taken_.wait_for(lock, std::chrono::seconds(1),
                      [this] { return overCapPending_ < kOverCapHandedOver || stopping_; });
    }
  }

  void close(Connection& c) {
    uncount(c);
    release(c);
    if (c.fd < 0) return;
    ::shutdown(c.fd, SHUT_RDWR);
    ::close(c.fd);
    c.fd = -1;
    std::lock_guard<std::mutex> lock(mutex_);
    --open_;
  }

 private:
  void uncount(Connection& c) {
    if (!c.counted) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = perAddress_.find(c.address);
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
    c.counted = false;
  }

  // The connection's body bytes leave the poller's budget. Once none is held after a large
  // one, the memory it took goes back to the system (the allocator keeps it otherwise).
  void release(Connection& c) {
    if (c.heldBytes == 0) return;
    const std::size_t left = heldBodyBytes_ -= c.heldBytes;
    c.heldBytes = 0;
    if (left == 0 && trimPending_.exchange(false)) ::malloc_trim(0);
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

  // From now on the connection only waits for its client to close: it is read no further, what
  // still arrives is dropped. Closed at once, with bytes unread, the replies not yet delivered
  // would be lost in the reset.
  void drain(Connection& c) {
    ::shutdown(c.fd, SHUT_WR);
    uncount(c);
    release(c);
    c.draining = true;
    c.awaitingBody = false;
    c.received.clear();
    const auto now = SteadyClock::now();
    c.deadline = now + std::chrono::seconds(kDrainSeconds);
    c.drainEnd = now + std::chrono::seconds(kHeadSeconds);
  }

  // Sends the refusal and ends the connection.
  void refuse(Connection& c, const std::string& reply) {
    [[maybe_unused]] const auto n = ::send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    drain(c);
  }

  // A connection whose whole request is there goes to a worker when its client address is
  // within its share of the workers, else it waits its turn (see startable()).
  void dispatch(std::shared_ptr<Connection> c) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!startable(c->address)) {
        waitingTurn_[c->address].push_back(std::move(c));
        return;
      }
      start(c->address);
    }
    answer(std::move(c));
  }

  // Whether a connection of `address` may take a worker now: while it holds n workers, only
  // when more than n stay free. One address takes half of the workers at most, the next half of
  // the rest, and so on; an address that holds none takes any free one. A client that does not
  // read its replies holds a worker until its send times out (kIoSeconds): holding many, it
  // holds up its own address's requests, while the workers left wait for the others.
  bool startable(const std::string& address) const {
    const auto it = busyByAddress_.find(address);
    const int own = it == busyByAddress_.end() ? 0 : it->second;
    return kWorkers - busyWorkers_ > own;
  }

  void start(const std::string& address) {
    ++busyWorkers_;
    ++busyByAddress_[address];
  }

  // A worker is done with a connection of `address`: the connections waiting for their turn
  // take the workers now free, one address after another.
  void finished(const std::string& address) {
    std::vector<std::shared_ptr<Connection>> turn;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --busyWorkers_;
      if (const auto it = busyByAddress_.find(address); it != busyByAddress_.end() && --it->second <= 0) {
        busyByAddress_.erase(it);
      }
      // A stopping server starts no worker: what still waits is closed with it.
      for (bool took = !stopping_; took && !waitingTurn_.empty();) {
        took = false;
        // One connection of each address in turn, starting past the address served last.
        auto it = waitingTurn_.upper_bound(lastTurn_);
        for (std::size_t seen = 0; seen < waitingTurn_.size(); ++seen, ++it) {
          if (it == waitingTurn_.end()) it = waitingTurn_.begin();
          if (!startable(it->first)) continue;
          start(it->first);
          lastTurn_ = it->first;
          turn.push_back(std::move(it->second.front()));
          it->second.pop_front();
          if (it->second.empty()) waitingTurn_.erase(it);
          took = true;
          break;
        }
      }
    }
    for (auto& c : turn) answer(std::move(c));
  }

  void answer(std::shared_ptr<Connection> c) {
    workers_.enqueue([this, c] {
      const std::string address = c->address;
      serveOn(c);
      finished(address);
    });
  }

  void serveOn(const std::shared_ptr<Connection>& c) {
    for (;;) {
      const bool more = server_.serve(*c);
      release(*c);
      if (!more) {
        drain(*c);
        return handOver(c);
      }
      switch (awaitNext(*c)) {
        case Next::Serve: continue;
        case Next::Park: return park(c);
        case Next::Close: return close(*c);
      }
    }
  }

  // A worker's connection after a reply, waiting for its next request.
  void park(std::shared_ptr<Connection> c) {
    c->deadline = SteadyClock::now() + std::chrono::seconds(kHeadSeconds);
    handOver(std::move(c));
  }

  enum class Next { Serve, Park, Close };
  // A client's next request mostly follows its reply at once: it is waited for a moment on the
  // worker, which spares the connection the way through the poller. A worker is held no longer
  // than kLingerMilliseconds; a request that has only begun by then is read by the poller.
  Next awaitNext(Connection& c) {
    const auto answerable = [&c] {
      const auto state = frame(c.received).state;
      return state == Framing::State::Whole || state == Framing::State::Refused;
    };
    if (answerable()) return Next::Serve;
    pollfd p{c.fd, POLLIN, 0};
    if (::poll(&p, 1, kLingerMilliseconds) <= 0) return Next::Park;
    char chunk[16 * 1024];
    for (;;) {
      const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n <= 0) return Next::Close;
      c.received.append(chunk, static_cast<std::size_t>(n));
      if (answerable() || c.received.size() > kMaxHeadBytes) break;
    }
    return answerable() ? Next::Serve : Next::Park;
  }

  void list(Connection& c) {
    c.waitingSince = SteadyClock::now();
    waiting_[c.address].insert({c.waitingSince, c.fd});
    c.listed = true;
  }

  void unlist(Connection& c) {
    if (!c.listed) return;
    const auto it = waiting_.find(c.address);
    it->second.erase({c.waitingSince, c.fd});
    if (it->second.empty()) waiting_.erase(it);
    c.listed = false;
  }

  // A refusal of a connection the poller holds.
  void refuseWaiting(Connection& c, const std::string& reply) {
    unlist(c);
    refuse(c, reply);
  }

  void unpark(Connection& c) {
    unlist(c);
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    parked_.erase(c.fd);
  }

  // A connection comes to the poller: adopted, handed back after a reply, or ending.
  void take(std::shared_ptr<Connection> c) {
    if (c->overCap) {
      c->overCap = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --overCapPending_;
      }
      taken_.notify_all();
      if (const std::shared_ptr<Connection> victim = makingRoomFor(*c)) {
        unpark(*victim);
        close(*victim);
      } else {
        refuse(*c, busyReply());
      }
    }
    epoll_event e{};
    e.events = EPOLLIN | EPOLLRDHUP;
    e.data.fd = c->fd;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, c->fd, &e) != 0) {
      close(*c);
      return;
    }
    const int fd = c->fd;
    parked_[fd] = c;
    if (!c->draining) list(*c);
    receive(std::move(c));
  }

  // The connection that makes room for `newcomer` past the cap, or none. It is taken from the
  // client address that holds the most connections (the newcomer's own among equals), never
  // from one that holds fewer than the newcomer's: a few clients holding many connections
  // cannot lock out the others. Of that address's connections waiting in the poller, the one
  // waiting the longest goes whose request has begun or that has had one answered; a new
  // connection that has sent nothing yet has not had its chance and goes last.
  std::shared_ptr<Connection> makingRoomFor(const Connection& newcomer) {
    const std::set<std::pair<SteadyClock::time_point, int>>* from = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto own = perAddress_.find(newcomer.address);
      int most = own == perAddress_.end() ? 0 : own->second;
      for (const auto& [address, waiting] : waiting_) {
        const auto held = perAddress_.find(address);
        const int count = held == perAddress_.end() ? 0 : held->second;
        if (count > most || (count == most && (!from || address == newcomer.address))) {
          most = count;
          from = &waiting;
        }
      }
    }
    if (!from) return nullptr;
    std::shared_ptr<Connection> silent;
    for (const auto& [since, fd] : *from) {
      const auto it = parked_.find(fd);
      if (it == parked_.end()) continue;
      if (it->second->served > 0 || !it->second->received.empty()) return it->second;
      if (!silent) silent = it->second;
    }
    return silent;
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
      // What arrived first, so that a connection whose request has begun is not taken for silent.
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
      for (auto& c : fresh) take(std::move(c));
      const auto now = SteadyClock::now();
      if (now >= nextSweep) {
        nextSweep = now + std::chrono::milliseconds(100);
        std::vector<std::shared_ptr<Connection>> late;
        for (const auto& [fd, c] : parked_) {
          if (c->deadline <= now || tooSlow(*c, now)) late.push_back(c);
        }
        for (auto& c : late) {
          unpark(*c);
          close(*c);
        }
      }
    }
  }

  // A body that, past its grace, arrives below the floor rate.
  static bool tooSlow(const Connection& c, SteadyClock::time_point now) {
    if (!c.awaitingBody) return false;
    const auto late = now - c.bodySince - std::chrono::seconds(kBodyGraceSeconds);
    if (late <= SteadyClock::duration::zero()) return false;
    const double owed = std::chrono::duration<double>(late).count() * static_cast<double>(kBodyFloorBytesPerSecond);
    return static_cast<double>(c.received.size() - c.headBytes) < owed;
  }

  // Reads what arrived on a parked connection, up to a whole request.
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
      if (c->draining) {
        c->deadline = std::min(c->drainEnd, SteadyClock::now() + std::chrono::seconds(kDrainSeconds));
        continue;
      }
      c->received.append(chunk, static_cast<std::size_t>(n));
      if (c->awaitingBody) {
        const std::size_t body = std::min(c->received.size(), c->requestBytes) - c->headBytes;
        heldBodyBytes_ += body - c->heldBytes;
        c->heldBytes = body;
        if (heldBodyBytes_ > kMaxHeldBodyBytes) return refuseWaiting(*c, busyReply());
        if (c->received.size() >= c->requestBytes) break;
      } else if (headEnd(c->received) != std::string::npos || c->received.size() > kMaxHeadBytes) {
        break;
      }
    }
    if (!c->draining) advance(std::move(c));
  }

  // Acts on what a parked connection received: answers a whole request, refuses a head that
  // breaks a limit, or starts the wait for a body.
  void advance(std::shared_ptr<Connection> c) {
    // Nothing to frame while the body is short, or while the head is short of its end and of the
    // length at which a line could break a limit.
    if (c->awaitingBody ? c->received.size() < c->requestBytes
                        : c->received.size() <= kMaxLineBytes && headEnd(c->received) == std::string::npos &&
                              !bareLineEnd(c->received)) {
      return;
    }
    const Framing f = frame(c->received);
    switch (f.state) {
      case Framing::State::NeedHead:
        return;
      case Framing::State::Refused:
        return refuseWaiting(*c, f.refusal);
      case Framing::State::Whole:
        c->awaitingBody = false;
        unpark(*c);
        return dispatch(std::move(c));
      case Framing::State::NeedBody:
        if (c->awaitingBody) return;
        if (f.bodyBytes > kOpenBodyBytes && server_.tokenCheck_ && !server_.tokenCheck_(f.accessToken)) {
          return refuseWaiting(*c, notLoggedInReply());
        }
        if (f.bodyBytes > kTrimBodyBytes) trimPending_ = true;
        c->awaitingBody = true;
        c->bodySince = SteadyClock::now();
        c->deadline = c->bodySince + std::chrono::seconds(kBodySeconds);
        c->headBytes = f.headBytes;
        c->requestBytes = f.requestBytes();
        c->heldBytes = c->received.size() - f.headBytes;
        heldBodyBytes_ += c->heldBytes;
        if (f.expectsContinue && c->received.size() == f.headBytes) {
          [[maybe_unused]] const auto n = ::send(c->fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          c->continueSent = true;
        }
        return;
    }
  }

  HttpServer& server_;
  WorkerPool workers_;
  const long cap_;
  const long ceiling_;
  int epoll_ = -1;
  int wake_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  // Guarded by mutex_: connections handed to the poller, connections open in all and per address.
  std::vector<std::shared_ptr<Connection>> incoming_;
  long open_ = 0;
  std::map<std::string, int> perAddress_;
  // Connections past the cap handed to the poller and not yet taken; taken_ tells of each taken.
  static constexpr int kOverCapHandedOver = 16;
  int overCapPending_ = 0;
  std::condition_variable taken_;
  bool stopping_ = false;
  // Guarded by mutex_: workers answering connections, in all and per client address, and the
  // connections whose whole request waits for their address's turn (see startable()).
  int busyWorkers_ = 0;
  std::unordered_map<std::string, int> busyByAddress_;
  std::map<std::string, std::deque<std::shared_ptr<Connection>>> waitingTurn_;
  std::string lastTurn_;
  // Body bytes held by connections, from the poller's read until the request is answered.
  std::atomic<std::size_t> heldBodyBytes_{0};
  // A body over kTrimBodyBytes was held since memory was last given back.
  std::atomic<bool> trimPending_{false};
  // The poller thread's own: connections waiting for a request, by socket, and those that may
  // make room by client address, from the longest waiting.
  std::unordered_map<int, std::shared_ptr<Connection>> parked_;
  std::unordered_map<std::string, std::set<std::pair<SteadyClock::time_point, int>>> waiting_;
};

long HttpServer::connectionCap(long openFiles) {
  return std::max(openFiles / 4, openFiles - kFilesKept - kFilesPerWorker * kWorkers);
}

HttpServer::HttpServer() {
  // Connections are open files: as many as the system lets this process have.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    if (files.rlim_cur < files.rlim_max) {
      rlimit raised = files;
      raised.rlim_cur = raised.rlim_max;
      if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    openFiles_ = static_cast<long>(std::min<rlim_t>(files.rlim_cur, 1L << 30));
  } else {
    openFiles_ = 1024;
  }
  new_task_queue = [this] { return new Hub(*this); };
  // What the Keep-Alive header announces: the poller's wait for the next head.
  set_keep_alive_timeout(kHeadSeconds);
  set_payload_max_length(kMaxBodyBytes);
  set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    unsigned long long bytes = 0;
    if (req.has_header("Content-Length")) {
      const std::string length = req.get_header_value("Content-Length");
      if (length.empty() || length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos) {
        return refuseBody(res, 400);
      }
      bytes = std::stoull(length);
    }
    const int status =
        bodyRefusal(req.method, bytes, req.has_header("Transfer-Encoding"), req.get_header_value("Content-Type"));
    return status == 0 ? HandlerResponse::Unhandled : refuseBody(res, status);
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
  const Framing f = frame(connection.received);
  connection.awaitingBody = false;
  const bool continueSent = std::exchange(connection.continueSent, false);
  if (f.state == Framing::State::Refused) {
    [[maybe_unused]] const auto n =
        ::send(connection.fd, f.refusal.data(), f.refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return false;
  }
  // The hub hands over whole requests only.
  if (f.state != Framing::State::Whole) return false;
  RequestState state;
  state.firstLineBytes = std::min(connection.received.find('\n'), f.headBytes);
  state.idempotencyKey = f.idempotencyKey;
  const std::string_view request(connection.received.data(), f.requestBytes());
  ConnectionStream stream(connection.fd, svr_sock_, request, continueSent);
  tCurrent = &state;
  bool connectionClosed = false;
  const bool last = ++connection.served >= kRequestsPerConnection;
  const bool ok = process_request(stream, last, connectionClosed, [&](httplib::Request& req) {
    state.headRead = true;
    // Several ranges would be answered as one multipart body with a part per range, ranges
    // that may overlap or repeat: far more bytes than the file. The whole file instead.
    if (req.ranges.size() > 1) req.ranges.clear();
  });
  tCurrent = nullptr;
  connection.received.erase(0, f.requestBytes());
  return ok && !connectionClosed && state.headRead && !state.closeAfter && !last;
}
