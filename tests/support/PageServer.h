/*
 * Serves canned pages from a cpp-httplib server running on its own thread. serve() and serveHeld()
 * set the reply for a path, and every GET to any path goes through handle(), which records the
 * path and answers from pages_ or with 404. Held pages block their handler thread until release().
 * The released_ flag is never reset, so after one release() every held page answers at once. The
 * constructor returns only once the server is accepting.
 */
#pragma once
// A small web server on a free loopback port for the web view and image cache tests: fixed
// replies by path, a record of every path asked for, and replies that wait for a release.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PageServer {
 public:
  PageServer() {
    // One request per connection, so stop() in the destructor does not wait on an idle kept-alive
    // connection.
    server_.set_keep_alive_max_count(1);
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PageServer() {
    // Releases first so handlers blocked on held pages return, letting stop() and join finish.
    release();
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  void serve(const std::string& path, std::string body, std::string type = "text/html; charset=utf-8", int status = 200) {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[path] = {std::move(body), std::move(type), status, false};
  }
  // The reply for `path` waits until release() is called.
  void serveHeld(const std::string& path, std::string body, std::string type) {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[path] = {std::move(body), std::move(type), 200, true};
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }

  std::vector<std::string> paths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  std::size_t hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (auto& p : seen_) n += p == path;
    return n;
  }

 private:
  struct Page {
    std::string body, type;
    int status;
    bool held;
  };

  void handle(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Recorded before the lookup, so paths answered 404 count in paths() and hits() too.
    seen_.push_back(req.path);
    auto it = pages_.find(req.path);
    if (it == pages_.end()) {
      res.status = 404;
      res.set_content("not here", "text/plain");
      return;
    }
    // A copy, because the wait below lets go of mutex_ and serve() may replace the entry
    // meanwhile.
    Page page = it->second;
    if (page.held) cv_.wait(lock, [this] { return released_; });
    res.status = page.status;
    res.set_content(page.body, page.type.c_str());
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
  std::map<std::string, Page> pages_;
  std::vector<std::string> seen_;
};
