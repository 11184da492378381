#pragma once
// How the server's connections and workers are shared between client addresses, so that a few
// clients holding many cannot keep the others from being answered:
//   - connections: open in all up to a cap, and past it up to a ceiling (those past the cap
//     make room, see roomFrom()); from one address at most kConnectionsPerAddress;
//   - workers: an address holding n of them takes one more only while more than n stay free;
//     its other whole requests wait here, taken in turn with other addresses' as workers free.
// It counts and chooses; it never reads, writes or closes a socket (the poller does).
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct ClientConnection;

class AddressShares {
 public:
  AddressShares(long cap, long ceiling, int workers, int connectionsPerAddress)
      : cap_(cap), ceiling_(ceiling), workers_(workers), perAddressCap_(connectionsPerAddress) {}

  enum class Admission {
    Full,         // not even room for a refusal: not counted
    OverAddress,  // its address holds all it may: counted in all, not for its address
    Admitted,     // counted in all and for its address
    OverCap,      // as Admitted, past the cap: it must make room
  };
  Admission admit(const std::string& address);
  // The connection of `address` no longer counts for its address / is closed.
  void uncount(const std::string& address);
  void closed();

  // The address of `candidates` (addresses with a connection that may be closed) whose
  // connection makes room for a new one of `own` past the cap: the one holding the most
  // connections, `own` among equals, never one holding fewer than `own`; null when none.
  const std::string* roomFrom(const std::string& own, const std::vector<const std::string*>& candidates);

  // A connection whose whole request is there: true when it takes a worker now, else it waits
  // its address's turn here.
  bool startOrWait(std::shared_ptr<ClientConnection> c);
  // A worker is done with a connection of `address`: the connections that take the workers now
  // free (none once stopped). `idle`: no worker is busy and no request waits.
  std::vector<std::shared_ptr<ClientConnection>> finished(const std::string& address, bool& idle);
  // No waiting connection takes a worker from now on.
  void stop();
  // The connections still waiting for their turn, to be closed.
  std::vector<std::shared_ptr<ClientConnection>> takeWaiting();

 private:
  bool startable(const std::string& address) const;
  void start(const std::string& address);

  const long cap_;
  const long ceiling_;
  const int workers_;
  const int perAddressCap_;
  std::mutex mutex_;
  // Guarded by mutex_: connections open in all and per address.
  long open_ = 0;
  std::map<std::string, int> perAddress_;
  // Guarded by mutex_: workers answering connections, in all and per client address, and the
  // connections whose whole request waits for their address's turn.
  int busyWorkers_ = 0;
  std::unordered_map<std::string, int> busyByAddress_;
  std::map<std::string, std::deque<std::shared_ptr<ClientConnection>>> waitingTurn_;
  std::string lastTurn_;
  bool stopping_ = false;
};
