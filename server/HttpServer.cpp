#include "HttpServer.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "ClientConnection.h"
#include "ConnectionStream.h"
#include "Poller.h"
#include "Refusals.h"

namespace {

thread_local HttpServer::RequestState* tCurrent = nullptr;

// The refusal of a body, before it is read; the connection closes after the reply.
httplib::Server::HandlerResponse refuseBody(httplib::Response& res, int status) {
  if (tCurrent) tCurrent->closeAfter = true;
  res.status = status;
  return httplib::Server::HandlerResponse::Handled;
}

}  // namespace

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
  new_task_queue = [this] {
    Poller::Hooks hooks;
    hooks.serve = [this](ClientConnection& c) { return serve(c); };
    hooks.tokenCheck = [this](const std::string& token) { return !tokenCheck_ || tokenCheck_(token); };
    hooks.idle = idleHook_;
    hooks.ended = [this] { poller_ = nullptr; };
    hooks.openFiles = openFiles_;
    poller_ = new Poller(std::move(hooks));
    return poller_;
  };
  // What the Keep-Alive header announces: the poller's wait for the next head.
  set_keep_alive_timeout(kHeadSeconds);
  set_payload_max_length(kMaxBodyBytes);
  // The framer decided what the request's bytes are; a body it refuses is never read.
  set_pre_routing_handler([](const httplib::Request&, httplib::Response& res) {
    const int status = tCurrent ? tCurrent->answerRefused : 0;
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
  if (poller_) {
    poller_->adopt(sock);
  } else {
    ::close(sock);
  }
  return true;
}

bool HttpServer::serve(ClientConnection& connection) {
  const HeadFramer::Framing f = HeadFramer::frame(connection.received);
  connection.awaitingBody = false;
  const bool continueSent = std::exchange(connection.continueSent, false);
  if (f.state == HeadFramer::Framing::State::Refused) {
    const std::string reply = Refusals::ofHead(f.refusal);
    [[maybe_unused]] const auto n = ::send(connection.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return false;
  }
  // The poller hands over whole requests only.
  if (f.state != HeadFramer::Framing::State::Whole) return false;
  RequestState state;
  state.firstLineBytes = std::min(connection.received.find('\n'), f.headBytes);
  state.idempotencyKey = f.idempotencyKey;
  state.answerRefused = f.answerRefused;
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
