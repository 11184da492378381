/*
 * Runs the proxy described in its header. A listening socket sits on a free loopback port, and an
 * acceptor thread polls it and starts one worker thread per connection. Each worker runs serve(),
 * which reads one request, records it, picks its rule, forwards it to the server with Connection:
 * close, and reads the reply until the server closes. All shared state (rules, gateway counts,
 * records, held tickets, stopping_) sits under mutex_. released_ wakes workers waiting on a held
 * reply when release(), cut() or the destructor changes it, and every read loop rechecks stopping_
 * at least each 50 ms.
 */
#include "support/DroppingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "foundation/Settings.h"

namespace {

// Waits up to 50 ms for `fd` to be readable; false when it is not yet.
bool readable(int fd) {
  // The 50 ms timeout keeps acceptLoop() and readUntil from blocking for good, so each notices
  // stopping_ soon after the destructor sets it.
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 50) > 0;
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a send to a peer that has gone return an error instead of raising
    // SIGPIPE; any error or zero-byte send gives false, with part of the bytes possibly sent.
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A path part matches anywhere in the URL; one ending in "$" only at the end of its path.
bool proxyPathMatches(const std::string& target, const std::string& part) {
  if (part.empty() || part.back() != '$') return target.find(part) != std::string::npos;
  // Cutting the query off anchors "$" at the path's end: for part "/Exam/Submit$" (n = 12),
  // "/Exam/Submit?id=3" matches, while "/Exam/SubmitQuestion" ends in "bmitQuestion" and does not.
  const std::string path = target.substr(0, target.find('?'));
  const std::size_t n = part.size() - 1;
  return path.size() >= n && path.compare(path.size() - n, n, part, 0, n) == 0;
}

std::string lower(std::string s) {
  // The cast to unsigned char keeps bytes above 127 valid input to tolower.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

DroppingProxy::DroppingProxy(int serverPort) : serverPort_(serverPort) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listenFd_, 64);
  // The bound port was 0, so the system chose a free one; getsockname reads it back into addr.
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, after listenFd_ and port_ are set, since the acceptor uses listenFd_ at once.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

DroppingProxy::~DroppingProxy() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // Wakes workers waiting on a held reply; their wait ends on stopping_, and they then answer the
  // app as if released.
  released_.notify_all();
  if (acceptor_.joinable()) acceptor_.join();
  ::close(listenFd_);
  // The acceptor has ended: nobody adds a worker any more.
  for (auto& w : workers_) {
    if (w.joinable()) w.join();
  }
}

void DroppingProxy::pointAppAtIt() const {
  Settings::shared().set("api.scheme", "http");
  Settings::shared().set("api.host", hostPort());
}

void DroppingProxy::setRule(const std::string& pathPart, Rule rule) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Removing any rule for the same part first keeps one rule per part; the new one goes to the
  // end, so it loses to any earlier rule whose part also matches.
  rules_.erase(std::remove_if(rules_.begin(), rules_.end(), [&](const auto& r) { return r.first == pathPart; }),
               rules_.end());
  // Forward is the absence of a rule, so forward() only removes.
  if (rule != Rule::Forward) rules_.emplace_back(pathPart, rule);
}

void DroppingProxy::gateway(const std::string& pathPart, int status, int times) {
  setRule(pathPart, times > 0 ? Rule::Gateway : Rule::Forward);
  std::lock_guard<std::mutex> lock(mutex_);
  // Taken after setRule() has let go of the lock, since both lock mutex_; the count set here is
  // what serve() counts down.
  gateways_[pathPart] = GatewayAnswers{status, times};
}

DroppingProxy::Rule DroppingProxy::ruleFor(const std::string& target) const {
  // Callers hold mutex_; rules are tried in the order they were set.
  for (const auto& [part, rule] : rules_) {
    if (proxyPathMatches(target, part)) return rule;
  }
  return Rule::Forward;
}

bool DroppingProxy::release(const std::string& pathPart) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(held_.begin(), held_.end(),
                           [&](const Held& h) { return proxyPathMatches(h.target, pathPart); });
    // held_ is kept oldest first, so find_if takes the oldest match; erasing it is what the
    // waiting worker's predicate sees.
    if (it == held_.end()) return false;
    held_.erase(it);
  }
  released_.notify_all();
  return true;
}

bool DroppingProxy::cut(const std::string& pathPart) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(held_.begin(), held_.end(),
                           [&](const Held& h) { return proxyPathMatches(h.target, pathPart); });
    if (it == held_.end()) return false;
    // The ticket is noted before erasing, so the woken worker finds it in cut_ and closes without
    // sending.
    cut_.push_back(it->ticket);
    held_.erase(it);
  }
  released_.notify_all();
  return true;
}

std::size_t DroppingProxy::answered(const std::string& pathPart) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::size_t>(std::count_if(answered_.begin(), answered_.end(), [&](const std::string& t) {
    return proxyPathMatches(t, pathPart);
  }));
}

std::vector<std::string> DroppingProxy::headerSent(const std::string& pathPart, const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [target, headers] : received_) {
    if (!proxyPathMatches(target, pathPart)) continue;
    // Stored names were lowercased in serve(), so the asked name is too: "Authorization" finds
    // "authorization".
    const auto it = headers.find(lower(name));
    out.push_back(it == headers.end() ? "" : it->second);
  }
  return out;
}

std::size_t DroppingProxy::holding(const std::string& pathPart) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::size_t>(std::count_if(held_.begin(), held_.end(), [&](const Held& h) {
    return proxyPathMatches(h.target, pathPart);
  }));
}

void DroppingProxy::acceptLoop() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
    }
    // Accepts only once poll says a connection waits, so the loop keeps coming back to check
    // stopping_.
    if (!readable(listenFd_)) continue;
    const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    // Each connection gets its own thread, joined only by the destructor.
    workers_.emplace_back([this, client] { serve(client); });
  }
}

void DroppingProxy::serve(int client) {
  auto stopping = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
  };
  // Reads from `fd` into `into` until `enough` holds, the peer closes or the proxy stops.
  auto readUntil = [&](int fd, std::string& into, auto enough) {
    char buf[16384];
    while (!enough()) {
      if (stopping()) return false;
      if (!readable(fd)) continue;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      // Zero (peer closed) or an error ends the read as failed; what was read so far stays in
      // `into`.
      if (n <= 0) return false;
      into.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  };

  // The request: its head, then as much body as Content-Length says.
  std::string request;
  std::size_t headEnd = std::string::npos;
  // headEnd is set inside the predicate, so after success it points at the blank line that ends
  // the head.
  if (!readUntil(client, request, [&] { return (headEnd = request.find("\r\n\r\n")) != std::string::npos; })) {
    ::close(client);
    return;
  }
  std::istringstream head(request.substr(0, headEnd));
  std::string requestLine, line, method, target;
  auto chomp = [](std::string& l) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
  };
  std::getline(head, requestLine);
  chomp(requestLine);
  // Only method and target are taken apart; the HTTP version stays in requestLine, which is
  // forwarded as it came.
  std::istringstream(requestLine) >> method >> target;
  std::string forwardedHead = requestLine + "\r\n";
  std::size_t bodyLength = 0;
  std::map<std::string, std::string> headers;
  while (std::getline(head, line)) {
    chomp(line);
    const std::string name = lower(line.substr(0, line.find(':')));
    if (const auto colon = line.find(':'); colon != std::string::npos)
      headers[name] = line.substr(line.find_first_not_of(' ', colon + 1) == std::string::npos
                                      ? line.size()
                                      : line.find_first_not_of(' ', colon + 1));
    if (name == "content-length") bodyLength = std::strtoul(line.c_str() + line.find(':') + 1, nullptr, 10);
    // One request per connection: the server closes after its reply, which ends the reply.
    if (name == "connection" || name == "keep-alive") continue;
    forwardedHead += line + "\r\n";
  }
  forwardedHead += "Connection: close\r\n\r\n";
  // For "Content-Length: 42", strtoul skips the space and gives 42, so the request is whole at
  // headEnd + 4 (the blank line) + 42 bytes.
  const std::size_t whole = headEnd + 4 + bodyLength;
  if (!readUntil(client, request, [&] { return request.size() >= whole; })) {
    ::close(client);
    return;
  }
  Rule rule;
  int gatewayStatus = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the rule is looked at, so refused requests show up in headerSent().
    received_.emplace_back(target, std::move(headers));
    rule = ruleFor(target);
    const auto matching = std::find_if(rules_.begin(), rules_.end(), [&](const auto& r) {
      return proxyPathMatches(target, r.first);
    });
    // DropOnce acts as Drop for this request and its rule is removed; matching is the same first
    // match ruleFor() took, since both search rules_ in order under one lock.
    if (rule == Rule::DropOnce) {
      rule = Rule::Drop;
      if (matching != rules_.end()) rules_.erase(matching);
    } else if (rule == Rule::Gateway && matching != rules_.end()) {
      auto& answers = gateways_[matching->first];
      gatewayStatus = answers.status;
      // With times = 2, the first request leaves left at 1 and keeps the rule; the second brings
      // it to 0 and removes both count and rule, so the third is forwarded.
      if (--answers.left <= 0) {
        gateways_.erase(matching->first);
        rules_.erase(matching);
      }
    }
  }
  // Closed before connecting, so the server never sees a refused request and answered_ does not
  // count it.
  if (rule == Rule::Refuse) {
    ::close(client);
    return;
  }

  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(serverPort_));
  std::string reply;
  if (::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      writeAll(server, forwardedHead + request.substr(headEnd + 4, bodyLength))) {
    // Reading stops only at the server's close or on stopping, so reply holds everything the
    // server sent.
    readUntil(server, reply, [] { return false; });  // to the server's close
  }
  ::close(server);
  // An empty reply (no connection, or a close without answer) closes the app's connection and
  // leaves answered_ unchanged.
  if (reply.empty()) {
    ::close(client);
    return;
  }

  std::unique_lock<std::mutex> lock(mutex_);
  // Counted before any hold, so a held reply already shows in answered().
  answered_.push_back(target);
  if (rule == Rule::Hold) {
    const std::size_t ticket = nextTicket_++;
    held_.push_back({target, ticket});
    // The wait ends when release() or cut() removes this ticket from held_, or when the proxy
    // stops.
    released_.wait(lock, [&] {
      return stopping_ || std::none_of(held_.begin(), held_.end(), [&](const Held& h) { return h.ticket == ticket; });
    });
    if (std::find(cut_.begin(), cut_.end(), ticket) != cut_.end()) rule = Rule::Drop;
  }
  lock.unlock();
  if (rule == Rule::Gateway) {
    // Any status other than 504 gets the reason "Bad Gateway".
    const std::string reason = gatewayStatus == 504 ? "Gateway Timeout" : "Bad Gateway";
    const std::string body = "<html><body>" + std::to_string(gatewayStatus) + " " + reason + "</body></html>";
    writeAll(client, "HTTP/1.1 " + std::to_string(gatewayStatus) + " " + reason +
                         "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body);
  } else if (rule != Rule::Drop) {
    // The server's reply is passed on byte for byte as read.
    writeAll(client, reply);
  }
  ::close(client);
}
