#pragma once
// One client connection as the connection layer holds it, in the poller or on a worker: its
// socket, the bytes received and not yet answered, and where it stands in its wait for a request
// or in its ending. It does nothing itself; the poller and the server act on it, one at a time.
#include <chrono>
#include <cstddef>
#include <string>

struct ClientConnection {
  using Clock = std::chrono::steady_clock;

  int fd = -1;
  std::string address;
  std::string received;  // bytes read and not yet answered: the next request, or its start
  int served = 0;
  Clock::time_point deadline;  // for the head, the whole body, or the client's close
  bool counted = false;        // counts towards its address's cap
  bool overCap = false;        // opened with every connection the server keeps taken
  // While a body arrives in the poller: since when, and where the request ends.
  bool awaitingBody = false;
  Clock::time_point bodySince;
  std::size_t headBytes = 0, requestBytes = 0;
  std::size_t heldBytes = 0;  // of the body, counted in the poller's budget
  bool continueSent = false;  // the poller asked the client for the body
  // Ending: the reply is sent and what still comes is dropped until the client closes.
  bool draining = false;
  Clock::time_point drainEnd;
  // Waiting in the poller for its next request (opened, or handed back after a reply) since
  // when, and listed among the connections that may be closed to make room.
  Clock::time_point waitingSince;
  bool listed = false;
};

// The address (text) and port of a socket's peer, or of its own end; left as they are when the
// socket has none.
void socketAddress(int fd, bool peer, std::string& ip, int& port);
