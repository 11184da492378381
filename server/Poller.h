#pragma once
// The task queue the library's listen loop hands accepted sockets to. It answers nothing itself:
// one poller thread holds every connection that waits for a request (new, kept alive, half-sent),
// reads it up to its whole request as the framer (HeadFramer) tells, enforces the head and body
// time limits and the held-body budget, and passes a connection to a worker once its whole
// request is there, as the address shares allow. A worker answers through the server's own
// serve hook, then waits a moment for the next request or hands the connection back. Ending
// connections are drained here. Routing and replies other than refusals are left to the server.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AddressShares.h"
#include "ClientConnection.h"
#include "WorkerPool.h"

class Poller : public httplib::TaskQueue {
 public:
  struct Hooks {
    // Answers the whole request at the start of the connection's received bytes (or refuses a
    // head that breaks a limit), on a worker; true when the connection stays open for another.
    std::function<bool(ClientConnection&)> serve;
    // Whether the access_token of a head is one the server issued; empty: any is.
    std::function<bool(const std::string&)> tokenCheck;
    // Called on a worker when the last busy worker is done and no request waits; may be empty.
    std::function<void()> idle;
    // Called when the poller is gone.
    std::function<void()> ended;
    long openFiles = 1024;
  };

  explicit Poller(Hooks hooks);
  Poller(const Poller&) = delete;
  Poller& operator=(const Poller&) = delete;
  ~Poller() override;

  // The listen loop's hand-over of an accepted socket: adopted at once, on its thread.
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override;

  void adopt(int fd);

 private:
  using Clock = ClientConnection::Clock;
  using ConnectionPtr = std::shared_ptr<ClientConnection>;
  enum class Next { Serve, Park, Close };

  void close(ClientConnection& c);
  void uncount(ClientConnection& c);
  void release(ClientConnection& c);
  void wakePoller();
  void handOver(ConnectionPtr c);
  void drain(ClientConnection& c);
  void refuse(ClientConnection& c, const std::string& reply);
  void dispatch(ConnectionPtr c);
  void finished(const std::string& address);
  void answer(ConnectionPtr c);
  void serveOn(const ConnectionPtr& c);
  void park(ConnectionPtr c);
  Next awaitNext(ClientConnection& c);
  void list(ClientConnection& c);
  void unlist(ClientConnection& c);
  void refuseWaiting(ClientConnection& c, const std::string& reply);
  void unpark(ClientConnection& c);
  void take(ConnectionPtr c);
  ConnectionPtr makingRoomFor(const ClientConnection& newcomer);
  void run();
  static bool tooSlow(const ClientConnection& c, Clock::time_point now);
  void receive(ConnectionPtr c);
  void advance(ConnectionPtr c);

  Hooks hooks_;
  WorkerPool workers_;
  AddressShares shares_;
  int epoll_ = -1;
  int wake_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  // Guarded by mutex_: connections handed to the poller and not yet taken.
  std::vector<ConnectionPtr> incoming_;
  // Connections past the cap handed to the poller and not yet taken; taken_ tells of each taken.
  static constexpr int kOverCapHandedOver = 16;
  int overCapPending_ = 0;
  std::condition_variable taken_;
  bool stopping_ = false;
  // Body bytes held by connections, from the poller's read until the request is answered.
  std::atomic<std::size_t> heldBodyBytes_{0};
  // A body over kTrimBodyBytes was held since memory was last given back.
  std::atomic<bool> trimPending_{false};
  // The poller thread's own: connections waiting for a request, by socket, and those that may
  // make room by client address, from the longest waiting.
  std::unordered_map<int, ConnectionPtr> parked_;
  std::unordered_map<std::string, std::set<std::pair<Clock::time_point, int>>> waiting_;
};
