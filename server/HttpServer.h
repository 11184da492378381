#pragma once
// The HTTP layer of the demo server: the library's routing and parsing, with a connection loop
// of our own in which slow, idle or hostile clients cannot keep others from being answered:
//   - a connection waits for its next request in one poller thread, holding no worker: the
//     poller reads the request head and then its body, and a worker takes the connection only
//     once the whole request has arrived; it hands the connection back after the reply (once
//     kLingerMilliseconds have passed without the next request);
//   - a head (request line and header fields) must be complete within kHeadSeconds of the
//     connection being opened or of its previous reply, or the connection is closed; a request
//     line (its query included) over kMaxLineBytes is answered 414, a header field over it or
//     a head over kMaxHeadBytes 431;
//   - a body must arrive within kBodySeconds of its head, and after kBodyGraceSeconds at
//     kBodyFloorBytesPerSecond on average at least, or the connection is closed; the bodies
//     the poller holds take at most kMaxHeldBodyBytes in all, past which a connection is
//     answered 503;
//   - one client address keeps at most kConnectionsPerAddress connections open: one more is
//     answered 503 at once;
//   - the soft open-file limit is raised to the hard one at start, and the connections open in
//     all are kept below it (connectionCap()), leaving kFilesKept files and kFilesPerWorker for
//     each worker: a connection past the cap makes room by closing one of the client address
//     that holds the most connections (never of one that holds fewer than its own): the one
//     of that address waiting the longest for its request to arrive, whether the request has
//     begun or the connection is kept alive between requests, and a new connection that has
//     sent nothing yet only when it has no other; it is answered 503 only when no address
//     holding as many as its own has a connection waiting;
//   - a body is refused before it is read when it is larger than kMaxBodyBytes, a url-encoded
//     form larger than kMaxFormBytes, chunked, or sent with a method whose body would not be
//     read (a GET with a body): left unread it would be taken for the next request on the
//     connection, which is then closed instead;
//   - a body over kOpenBodyBytes is read only when the head's access_token field names a token
//     the server issued (setTokenCheck()); otherwise it is refused before it is read (the
//     envelope with "请先登录") and the connection closes. Smaller bodies may carry the token as a
//     form field;
//   - memory taken by a body over kTrimBodyBytes goes back to the system once no body is held;
//   - a worker is taken by a client address only while more workers than it holds stay free:
//     one address takes at most half of them, the next half of the rest, and an address that
//     holds none any free one; its other whole requests wait in the poller, in turn with other
//     addresses'. A client that never reads its replies holds its worker until the send times
//     out (kIoSeconds), keeping back only its own address's requests;
//   - a head whose lines end in a bare LF is answered 400 as soon as such a line arrives;
//   - a head that HTTP/1.1 does not allow, or that another reader could frame otherwise, is
//     answered 400 (HeadFramer says which);
//   - every reply after which the server ends the connection says "Connection: close";
//   - a connection the server ends after a reply (its last request, a refusal) stops being
//     read, has its write side shut and what the client still sends dropped until the client
//     closes (kDrainSeconds without a byte, kHeadSeconds at most), so that every reply sent
//     arrives rather than being lost in a reset;
//   - several byte ranges in one request get the whole file, never a multipart reply;
//   - up to kWorkers threads answer requests (started as they are needed), with TCP_NODELAY
//     so small replies go out at once;
//   - the listen queue is as deep as the system allows, so that connections opened back to back
//     are not left to retry.
// Every refusal the server makes before a request is parsed carries the usual envelope.
// The parts, each in its own file: the framer that decides what a request's bytes are
// (HeadFramer), the poller that holds waiting connections (Poller), the per-address shares of
// connections and workers (AddressShares), the worker threads (WorkerPool), and the stream the
// library reads a request from and writes its reply to (ConnectionStream). This class joins them
// to the library's routing.
#include <httplib.h>

#include "HeadFramer.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Poller;
struct ClientConnection;

class HttpServer : public httplib::Server {
 public:
  static constexpr std::size_t kMaxHeadBytes = HeadFramer::kMaxHeadBytes;
  static constexpr std::size_t kMaxLineBytes = HeadFramer::kMaxLineBytes;
  static constexpr std::size_t kMaxBodyBytes = HeadFramer::kMaxBodyBytes;
  static constexpr std::size_t kMaxFormBytes = HeadFramer::kMaxFormBytes;
  static_assert(kMaxFormBytes == CPPHTTPLIB_FORM_URL_ENCODED_PAYLOAD_MAX_LENGTH);
  static_assert(kMaxLineBytes == CPPHTTPLIB_REQUEST_URI_MAX_LENGTH && kMaxLineBytes == CPPHTTPLIB_HEADER_MAX_LENGTH);
  static constexpr std::size_t kMaxHeldBodyBytes = 256 * 1024 * 1024;
  // Bodies up to this size are read without a known token in the head (a form may carry it).
  static constexpr std::size_t kOpenBodyBytes = 64 * 1024;
  // After a body over this size, free memory is given back once no body is held.
  static constexpr std::size_t kTrimBodyBytes = 1024 * 1024;
  static constexpr int kHeadSeconds = 5;
  static constexpr int kBodySeconds = 60;
  static constexpr int kBodyGraceSeconds = 5;
  static constexpr std::size_t kBodyFloorBytesPerSecond = 4 * 1024;
  static constexpr int kIoSeconds = 5;
  // How long an ending connection waits for the client's next byte before it is closed.
  static constexpr int kDrainSeconds = 1;
  static constexpr int kRequestsPerConnection = 1000;
  // How long a worker waits for a kept-alive connection's next request before it hands the
  // connection back to the poller.
  static constexpr int kLingerMilliseconds = 20;
  static constexpr int kWorkers = 256;
  // Below kWorkers, so that one address holding every connection it may still leaves workers
  // to the others.
  static constexpr int kConnectionsPerAddress = 192;
  // Open files kept from connections: a worker's database files and a file it sends, and the
  // server's own (listening socket, poller, log, database).
  static constexpr long kFilesPerWorker = 3;
  static constexpr long kFilesKept = 64;

  HttpServer();
  ~HttpServer() override;

  // How many connections may be open in all under an open-file limit of `openFiles`.
  static long connectionCap(long openFiles);

  // As the library's, with the listen queue made as deep as the system allows.
  bool bind_to_port(const std::string& host, int port, int socket_flags = 0);
  int bind_to_any_port(const std::string& host, int socket_flags = 0);

  // Whether a token (the access_token field of a head) is one the server issued; asked on the
  // poller thread before a body over kOpenBodyBytes is read, so it must not wait on writers.
  // Unset: any token is.
  void setTokenCheck(std::function<bool(const std::string& token)> check) { tokenCheck_ = std::move(check); }
  // Called on a worker thread when the last busy worker is done and no whole request waits:
  // the moment to give back what requests held. Set before listening.
  void setIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }

  // How the request being answered on this thread was read, for the logger.
  struct RequestState {
    bool headRead = false;           // request line and header fields parsed
    std::size_t firstLineBytes = 0;  // length of the request line as received
    bool closeAfter = false;         // the connection ends after this reply
    // The Idempotency-Key field as the client sent it, blanks around it aside, when it was sent
    // ("" when it was sent twice).
    std::optional<std::string> idempotencyKey;
    // A status the request is answered with in place of its route, its body left unread (see
    // HeadFramer::Framing::answerRefused).
    int answerRefused = 0;
  };
  // The state of the request answered on the calling thread; a blank one outside a request.
  static const RequestState& current();
  // "METHOD /path" of a parsed request, cut and with control characters replaced; for an
  // unreadable one only its length. Never the query or the body.
  static std::string describeForLog(const httplib::Request& req);

 private:
  bool process_and_close_socket(socket_t sock) override;
  // Answers the request whose head and body have arrived (or refuses one whose head breaks a
  // limit); true when the connection stays open for another.
  bool serve(ClientConnection& connection);
  void deepenListenQueue();

  long openFiles_ = 0;
  std::function<bool(const std::string&)> tokenCheck_;
  std::function<void()> idleHook_;
  // The library's listen loop makes it (as its task queue) and ends it when the loop ends.
  Poller* poller_ = nullptr;
};
