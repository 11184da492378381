#include "Poller.h"

#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "ConnectionStream.h"
#include "HeadFramer.h"
#include "HttpServer.h"
#include "Refusals.h"

namespace {

using Framing = HeadFramer::Framing;

// Past the cap a connection still gets its 503 and a moment to read it, up to here.
long ceilingFor(long cap, long openFiles) { return cap + std::max(1L, (openFiles - cap) / 2); }

}  // namespace

Poller::Poller(Hooks hooks)
    : hooks_(std::move(hooks)),
      workers_(HttpServer::kWorkers),
      shares_(HttpServer::connectionCap(hooks_.openFiles),
              ceilingFor(HttpServer::connectionCap(hooks_.openFiles), hooks_.openFiles), HttpServer::kWorkers,
              HttpServer::kConnectionsPerAddress) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.fd = wake_;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &e);
  thread_ = std::thread([this] { run(); });
}

Poller::~Poller() {
  if (hooks_.ended) hooks_.ended();
  ::close(wake_);
  ::close(epoll_);
}

void Poller::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  shares_.stop();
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
  for (auto& c : shares_.takeWaiting()) close(*c);
}

void Poller::adopt(int fd) {
  auto c = std::make_shared<ClientConnection>();
  int port = 0;
  socketAddress(fd, true, c->address, port);
  const AddressShares::Admission admission = shares_.admit(c->address);
  if (admission == AddressShares::Admission::Full) {
    // No room even for a refusal that waits to be read.
    const std::string reply = Refusals::busy();
    [[maybe_unused]] const auto n = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
    return;
  }
  c->fd = fd;
  const bool refused = admission == AddressShares::Admission::OverAddress;
  if (!refused) {
    c->counted = true;
    c->overCap = admission == AddressShares::Admission::OverCap;
    if (c->overCap) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++overCapPending_;
    }
  }
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (refused) {
    refuse(*c, Refusals::busy());
  } else {
    c->deadline = Clock::now() + std::chrono::seconds(HttpServer::kHeadSeconds);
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

void Poller::close(ClientConnection& c) {
  uncount(c);
  release(c);
  if (c.fd < 0) return;
  ::shutdown(c.fd, SHUT_RDWR);
  ::close(c.fd);
  c.fd = -1;
  shares_.closed();
}

void Poller::uncount(ClientConnection& c) {
  if (!c.counted) return;
  shares_.uncount(c.address);
  c.counted = false;
}

// The connection's body bytes leave the poller's budget. Once none is held after a large
// one, the memory it took goes back to the system (the allocator keeps it otherwise).
void Poller::release(ClientConnection& c) {
  if (c.heldBytes == 0) return;
  const std::size_t left = heldBodyBytes_ -= c.heldBytes;
  c.heldBytes = 0;
  if (left == 0 && trimPending_.exchange(false)) ::malloc_trim(0);
}

void Poller::wakePoller() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
}

void Poller::handOver(ConnectionPtr c) {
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
void Poller::drain(ClientConnection& c) {
  ::shutdown(c.fd, SHUT_WR);
  uncount(c);
  release(c);
  c.draining = true;
  c.awaitingBody = false;
  c.received.clear();
  const auto now = Clock::now();
  c.deadline = now + std::chrono::seconds(HttpServer::kDrainSeconds);
  c.drainEnd = now + std::chrono::seconds(HttpServer::kHeadSeconds);
}

// Sends the refusal and ends the connection.
void Poller::refuse(ClientConnection& c, const std::string& reply) {
  [[maybe_unused]] const auto n = ::send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  drain(c);
}

// A connection whose whole request is there goes to a worker when its client address is
// within its share of the workers, else it waits its turn.
void Poller::dispatch(ConnectionPtr c) {
  if (shares_.startOrWait(c)) answer(std::move(c));
}

// A worker is done with a connection of `address`: the connections waiting for their turn
// take the workers now free, one address after another.
void Poller::finished(const std::string& address) {
  bool idle = false;
  for (auto& c : shares_.finished(address, idle)) answer(std::move(c));
  if (idle && hooks_.idle) hooks_.idle();
}

void Poller::answer(ConnectionPtr c) {
  workers_.enqueue([this, c] {
    const std::string address = c->address;
    serveOn(c);
    finished(address);
  });
}

void Poller::serveOn(const ConnectionPtr& c) {
  for (;;) {
    const bool more = hooks_.serve(*c);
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
void Poller::park(ConnectionPtr c) {
  c->deadline = Clock::now() + std::chrono::seconds(HttpServer::kHeadSeconds);
  handOver(std::move(c));
}

// A client's next request mostly follows its reply at once: it is waited for a moment on the
// worker, which spares the connection the way through the poller. A worker is held no longer
// than kLingerMilliseconds; a request that has only begun by then is read by the poller.
Poller::Next Poller::awaitNext(ClientConnection& c) {
  const auto answerable = [&c] {
    const auto state = HeadFramer::frame(c.received).state;
    return state == Framing::State::Whole || state == Framing::State::Refused;
  };
  if (answerable()) return Next::Serve;
  pollfd p{c.fd, POLLIN, 0};
  if (::poll(&p, 1, HttpServer::kLingerMilliseconds) <= 0) return Next::Park;
  char chunk[16 * 1024];
  for (;;) {
    const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) return Next::Close;
    c.received.append(chunk, static_cast<std::size_t>(n));
    if (answerable() || c.received.size() > HttpServer::kMaxHeadBytes) break;
  }
  return answerable() ? Next::Serve : Next::Park;
}

void Poller::list(ClientConnection& c) {
  c.waitingSince = Clock::now();
  waiting_[c.address].insert({c.waitingSince, c.fd});
  c.listed = true;
}

void Poller::unlist(ClientConnection& c) {
  if (!c.listed) return;
  const auto it = waiting_.find(c.address);
  it->second.erase({c.waitingSince, c.fd});
  if (it->second.empty()) waiting_.erase(it);
  c.listed = false;
}

// A refusal of a connection the poller holds.
void Poller::refuseWaiting(ClientConnection& c, const std::string& reply) {
  unlist(c);
  refuse(c, reply);
}

void Poller::unpark(ClientConnection& c) {
  unlist(c);
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
  parked_.erase(c.fd);
}

// A connection comes to the poller: adopted, handed back after a reply, or ending.
void Poller::take(ConnectionPtr c) {
  if (c->overCap) {
    c->overCap = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --overCapPending_;
    }
    taken_.notify_all();
    if (const ConnectionPtr victim = makingRoomFor(*c)) {
      unpark(*victim);
      close(*victim);
    } else {
      refuse(*c, Refusals::busy());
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

// The connection that makes room for `newcomer` past the cap, or none: of the client address
// the shares choose (AddressShares::roomFrom()), the one waiting the longest goes whose
// request has begun or that has had one answered; a new connection that has sent nothing yet
// has not had its chance and goes last.
Poller::ConnectionPtr Poller::makingRoomFor(const ClientConnection& newcomer) {
  std::vector<const std::string*> candidates;
  candidates.reserve(waiting_.size());
  for (const auto& [address, waiting] : waiting_) candidates.push_back(&address);
  const std::string* address = shares_.roomFrom(newcomer.address, candidates);
  if (!address) return nullptr;
  ConnectionPtr silent;
  for (const auto& [since, fd] : waiting_.at(*address)) {
    const auto it = parked_.find(fd);
    if (it == parked_.end()) continue;
    if (it->second->served > 0 || !it->second->received.empty()) return it->second;
    if (!silent) silent = it->second;
  }
  return silent;
}

void Poller::run() {
  epoll_event events[128];
  auto nextSweep = Clock::now();
  for (;;) {
    const int n = ::epoll_wait(epoll_, events, 128, 100);
    std::vector<ConnectionPtr> fresh;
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
    const auto now = Clock::now();
    if (now >= nextSweep) {
      nextSweep = now + std::chrono::milliseconds(100);
      std::vector<ConnectionPtr> late;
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
bool Poller::tooSlow(const ClientConnection& c, Clock::time_point now) {
  if (!c.awaitingBody) return false;
  const auto late = now - c.bodySince - std::chrono::seconds(HttpServer::kBodyGraceSeconds);
  if (late <= Clock::duration::zero()) return false;
  const double owed =
      std::chrono::duration<double>(late).count() * static_cast<double>(HttpServer::kBodyFloorBytesPerSecond);
  return static_cast<double>(c.received.size() - c.headBytes) < owed;
}

// Reads what arrived on a parked connection, up to a whole request.
void Poller::receive(ConnectionPtr c) {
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
      c->deadline = std::min(c->drainEnd, Clock::now() + std::chrono::seconds(HttpServer::kDrainSeconds));
      continue;
    }
    c->received.append(chunk, static_cast<std::size_t>(n));
    if (c->awaitingBody) {
      const std::size_t body = std::min(c->received.size(), c->requestBytes) - c->headBytes;
      heldBodyBytes_ += body - c->heldBytes;
      c->heldBytes = body;
      if (heldBodyBytes_ > HttpServer::kMaxHeldBodyBytes) return refuseWaiting(*c, Refusals::busy());
      if (c->received.size() >= c->requestBytes) break;
    } else if (HeadFramer::headEnd(c->received) != std::string::npos ||
               c->received.size() > HttpServer::kMaxHeadBytes) {
      break;
    }
  }
  if (!c->draining) advance(std::move(c));
}

// Acts on what a parked connection received: answers a whole request, refuses a head that
// breaks a limit, or starts the wait for a body.
void Poller::advance(ConnectionPtr c) {
  // Nothing to frame while the body is short, or while the head is short of its end and of the
  // length at which a line could break a limit.
  if (c->awaitingBody ? c->received.size() < c->requestBytes
                      : c->received.size() <= HttpServer::kMaxLineBytes &&
                            HeadFramer::headEnd(c->received) == std::string::npos &&
                            !HeadFramer::bareLineEnd(c->received)) {
    return;
  }
  const Framing f = HeadFramer::frame(c->received);
  switch (f.state) {
    case Framing::State::NeedHead:
      return;
    case Framing::State::Refused:
      return refuseWaiting(*c, Refusals::ofHead(f.refusal));
    case Framing::State::Whole:
      c->awaitingBody = false;
      unpark(*c);
      return dispatch(std::move(c));
    case Framing::State::NeedBody:
      if (c->awaitingBody) return;
      if (f.bodyBytes > HttpServer::kOpenBodyBytes && hooks_.tokenCheck && !hooks_.tokenCheck(f.accessToken)) {
        return refuseWaiting(*c, Refusals::notLoggedIn());
      }
      if (f.bodyBytes > HttpServer::kTrimBodyBytes) trimPending_ = true;
      c->awaitingBody = true;
      c->bodySince = Clock::now();
      c->deadline = c->bodySince + std::chrono::seconds(HttpServer::kBodySeconds);
      c->headBytes = f.headBytes;
      c->requestBytes = f.requestBytes();
      c->heldBytes = c->received.size() - f.headBytes;
      heldBodyBytes_ += c->heldBytes;
      if (f.expectsContinue && c->received.size() == f.headBytes) {
        [[maybe_unused]] const auto n = ::send(c->fd, ConnectionStream::kContinue.data(),
                                               ConnectionStream::kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        c->continueSent = true;
      }
      return;
  }
}
