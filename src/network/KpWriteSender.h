#pragma once
// How a write reaches the server once. A write (a request that changes what the server holds)
// carries an `Idempotency-Key` made when it is started; when it gets no reply (the connection
// refused, reset, timed out or closed) or a 502, 503 or 504, the same request goes again with the same key,
// at most three more times, 0.5, 1 and 2 seconds after each failure, and only then does the
// failure block run. The key of a write that ended without a reply is kept for ten minutes by
// (user, path, fields): the same write sent again within them takes it again, so a server that
// already acted on it answers as it did the first time. A write that got a reply forgets its key.
// A write that comes with an `Idempotency-Key` of its caller's goes with that one alone (its resends
// too), never with a kept one, and its key is not kept.
//
// The waits between attempts are real time off the main thread, like the exchanges themselves;
// the ten minutes are counted on the run loop's clock. Reads are sent as they are, with no key.
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "net/HTTPClient.h"

class KpWriteSender {
 public:
  static constexpr const char* kHeader = "Idempotency-Key";

  // Whether `method` on `path` ("/Teacher/CreateClass"; a query or the web API's base before it
  // is ignored) is one of the web API's writes.
  static bool isWrite(const std::string& method, const std::string& path);
  // The web API path of a URL or path: "/Teacher/CreateClass" from itself and from
  // "<scheme>://<host>/api/Teacher/CreateClass?x=1".
  static std::string apiPath(std::string path);
  // A fresh key: 32 lowercase hexadecimal digits from 16 random bytes.
  static std::string makeKey();
  // Sends `request` through `client`: a write as described above, keyed by the path and `fields`
  // (what it sends, without the access token) for the logged-in user; a read once, as it is.
  static void send(const std::shared_ptr<HTTPClient>& client, HTTPRequest request, const std::string& path,
                   const Value& fields, HTTPClient::Success success, HTTPClient::Failure failure);
  // Whether an error means that no reply came (the write may have been acted on or not).
  static bool isNoReply(const HTTPError& error);
  // Writes started and not yet ended by a reply or their last failure (resends included).
  static int writesOnTheirWay();
};
