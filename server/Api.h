#pragma once
// Route registration for the web API under "/api". Each handler gets the request's fields and
// returns a Reply, sent as HTTP 200 application/json. Handlers run concurrently on the worker
// threads (see ServerContext). Paths marked Access::User are answered
// only for a request whose token is bound to a user and whose `UserId` field, when given, is
// that user; the handler then finds the user in `ApiRequest::userId`.
#include <httplib.h>

#include <functional>
#include <string>

#include "Reply.h"
#include "RequestFields.h"
#include "ServerContext.h"

enum class Access { Public, User };

struct ApiRequest {
  const httplib::Request& http;
  RequestFields fields;
  std::string token;     // from the `access_token` header or field; "" when none
  long long userId = 0;  // the token's user (user-scoped paths only)

  std::string field(const std::string& name) const { return fields.get(name); }
  // The client's address as the connection shows it.
  const std::string& clientAddress() const { return http.remote_addr; }
  // "http://host:port" as the client reached this server; for absolute media URLs.
  std::string baseUrl() const;
};

// Runs `body` in one transaction of `db` and answers its reply: the checks of a request and all
// the rows it writes hold together (a thrown error rolls every row back).
inline Reply inTransaction(Database& db, const std::function<Reply()>& body) {
  Reply reply;
  db.transaction([&] { reply = body(); });
  return reply;
}

class Api {
 public:
  using Handler = std::function<Reply(ApiRequest&)>;
  using PageHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

  Api(httplib::Server& server, ServerContext& context);

  // `path` is literal and relative to "/api" ("/App/Init").
  void get(const std::string& path, Access access, Handler handler);
  void post(const std::string& path, Access access, Handler handler);
  // Writes: as get() and post(), and a request with an Idempotency-Key takes effect once however
  // often it is sent (IdempotencyKeys.h).
  void getWrite(const std::string& path, Access access, Handler handler);
  void postWrite(const std::string& path, Access access, Handler handler);
  // Both methods: paths the app reaches by GET from one screen and POST from another.
  void any(const std::string& path, Access access, Handler handler);
  // A page or file at the server's root ("/Help/Index"), outside the envelope.
  void page(const std::string& path, PageHandler handler);
  // Pages under a folder: `folder` is literal ("/media/referrer/"), the rest of the path is
  // one name of 1 to 128 letters, digits, '-', '_' and '.', found in `req.matches[1]`.
  void pagesUnder(const std::string& folder, PageHandler handler);

  ServerContext& context() { return context_; }

  // A request that waited ServerOptions::busyWaitSeconds in vain for a lock another process
  // holds on the database is answered 503 with Retry-After, which the app sends again (a write
  // with its Idempotency-Key); nothing of it is kept.
  static constexpr int kBusyRetryAfterSeconds = 2;
  static constexpr const char* kBusyMessage = "服务器繁忙，请稍后再试";

  static void sendEnvelope(httplib::Response& res, const Reply& reply, int status = 200);

 private:
  enum class Kind { Read, Write };
  httplib::Server::Handler wrap(Access access, Handler handler, Kind kind = Kind::Read);
  // Runs a write whose request carries an Idempotency-Key, or answers it from the stored reply.
  void sendKeyed(ApiRequest& request, const Handler& handler, httplib::Response& res);
  void pageRoute(const std::string& pattern, PageHandler handler);

  httplib::Server& server_;
  ServerContext& context_;
};
