#pragma once
// The web API client. Every request carries the common fields (read afresh each time) merged
// with the caller's, and the access_token header; replies are decoded JSON and reach the blocks
// on the main queue. The client never looks inside a reply. A block that is not given is skipped.
// A write goes through KpWriteSender: it carries an Idempotency-Key and is sent again with it
// while no reply comes, so its failure block runs only after the last attempt.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Value.h"
#include "net/HTTPError.h"
#include "net/HTTPSecurityPolicy.h"

class KpNetwork {
 public:
  using CompliteBlock = std::function<void(const Value& reply)>;
  // (reply, description of the error in the app's language); the reply is always null.
  using FailBlock = std::function<void(const Value& reply, const std::string& error)>;
  // A reply with the response it came in (its headers: the `ETag` of a user record).
  using ResponseBlock = std::function<void(const Value& reply, const HTTPResponse& response)>;
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // GET, common and caller's fields in the query. On failure: logs "请求失败 ", no block.
  static void GETWithURL(const std::string& path, const Value& fields, CompliteBlock complite);
  // The same GET. On failure: logs "请求失败 ", then fail(null, description).
  static void GETWithURL(const std::string& path, const Value& fields, CompliteBlock complite, FailBlock fail);
  // POST, common and caller's fields as multipart form data. On failure: logs
  // "post请求失败 <error>", no block.
  static void POSTWithURL(const std::string& path, const Value& fields, CompliteBlock complistBlock);
  // The same POST. On failure: fail(null, description), nothing logged.
  static void POSTWithURL(const std::string& path, const Value& fields, CompliteBlock complistBlock,
                          FailBlock fail);
  // The same POST with header fields of its own (`If-Match`); the reply reaches `complite` with
  // its response. A refusal that comes as an HTTP status with the reply envelope as its body
  // (412 Precondition Failed) reaches `complite` as a reply too. On failure: fail(null, description).
  static void POSTWithHeaders(const std::string& path, const Value& fields, const Headers& headers,
                              ResponseBlock complite, FailBlock fail);
  // The same GET, its reply handed over as the text that came (a 2xx reply whatever its type):
  // for a caller that reads a long reply a part at a time. On failure: logs "请求失败 ", then
  // fail(null, description).
  static void GETTextWithURL(const std::string& path, const Value& fields,
                             std::function<void(const std::string& text)> complite, FailBlock fail);
  // GET with the common fields alone. On failure: complite(null), then logs "请求失败".
  static void GETWeekWithURL(const std::string& path, CompliteBlock complite);

  // The common fields, then the caller's on top (a caller's field replaces a common one).
  static Value getDictionaryWithDictionary(const Value& fields);
  // What a request that got no usable reply says to the user, in the app's language (the client's
  // own description, in English, is for the log).
  static std::string failureText(const HTTPError& error);
  // Base URL ("<api.scheme>://<api.host>/api") followed by the path.
  static std::string getURLWithURL(const std::string& path);
  // https stays verified; the public key of the "vantel" certificate is pinned when the app
  // package holds it.
  static HTTPSecurityPolicy customSecurityPolicy();
  // GETs the URL as given (no base, no fields) and logs the reply, or "请求失败".
  static void getTest(const std::string& url);

  static std::string baseURL();
  // Whether the bundle identifier is one of the primary-school edition's.
  static bool isPrimarySchoolEdition();
  // Adds the access_token header (the stored token) to every request for the web API's host.
  // Idempotent; every request method installs it before sending.
  static void installAccessTokenHeader();
};
