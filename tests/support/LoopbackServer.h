#pragma once
// A small HTTP server on a free loopback port for client tests. Handlers are registered with
// get()/post(); every request that reaches a handler is recorded (method, path, query or form
// fields, multipart parts, headers) before the handler runs.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
 public:
  struct Seen {
    std::string method, path, body;
    std::multimap<std::string, std::string> params;  // query (GET) or URL-encoded form (POST)
    std::map<std::string, std::string> parts;        // multipart form-data fields
    httplib::Headers headers;  // names compare without case
    bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
    std::string header(const std::string& name) const {
      auto it = headers.find(name);
      return it == headers.end() ? "" : it->second;
    }
    std::string param(const std::string& name) const {
      auto it = params.find(name);
      return it == params.end() ? "" : it->second;
    }
  };
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit LoopbackServer(httplib::Server* server = nullptr) : owned_(server ? nullptr : new httplib::Server()) {
    server_ = server ? server : owned_.get();
    // One request per connection: a kept-alive connection would hold stop() for its idle time.
    server_->set_keep_alive_max_count(1);
  }
  ~LoopbackServer() { stop(); }

  void get(const std::string& pattern, Handler h) { server_->Get(pattern, wrap(std::move(h))); }
  void post(const std::string& pattern, Handler h) { server_->Post(pattern, wrap(std::move(h))); }

  void start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket already listens after binding; wait for the accept loop all the same.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }
  int port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return "http://" + host() + path; }

  std::vector<Seen> seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  Seen last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_.empty() ? Seen{} : seen_.back();
  }
  std::size_t count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_.size();
  }

  // A reply with a JSON body and the given status and content type.
  static Handler reply(int status, std::string contentType, std::string body) {
    return [=](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, contentType.c_str());
    };
  }

 private:
  Handler wrap(Handler h) {
    return [this, h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
      Seen s;
      s.method = req.method;
      s.path = req.path;
      s.body = req.body;
      for (const auto& [k, v] : req.params) s.params.emplace(k, v);
      for (const auto& [k, v] : req.files) s.parts[k] = v.content;
      for (const auto& [k, v] : req.headers) s.headers.emplace(k, v);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(std::move(s));
      }
      h(req, res);
    };
  }

  std::unique_ptr<httplib::Server> owned_;
  httplib::Server* server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
};

// A loopback port on which nothing listens (bound and closed again).
inline int closedLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}
