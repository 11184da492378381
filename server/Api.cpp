#include "Api.h"

#include <cctype>
#include <chrono>
#include <iostream>
#include <string_view>

#include "Database.h"
#include "HttpServer.h"
#include "TextRule.h"

namespace {

// The library routes by pattern: a path of ours, written so that it matches only itself.
std::string escapeRegex(const std::string& literal) {
  constexpr std::string_view special = ".^$|()[]{}*+?\\";
  std::string pattern;
  for (char c : literal) {
    if (special.find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// The longest name a folder of pages answers. The library matches a request's path against each
// route's pattern with a matcher that recurses once per character the pattern repeats over, so
// the pattern of a name repeats a bounded number of times, never without end.
constexpr int kMaxPageName = 128;

bool plausibleHost(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  for (unsigned char c : host) {
    if (!std::isalnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') return false;
  }
  return true;
}

}  // namespace

std::string ApiRequest::baseUrl() const {
  std::string host = http.get_header_value("Host");
  if (!plausibleHost(host)) host = "127.0.0.1";
  return "http://" + host;
}

Api::Api(httplib::Server& server, ServerContext& context) : server_(server), context_(context) {}

namespace {

std::string envelopeBody(const Reply& reply) {
  // Text is refused unless it is UTF-8, but a database from an older build may still hold such
  // bytes (a nickname, say): they go out as U+FFFD rather than fail every reply that carries them.
  return reply.toJSON().dump(-1, ' ', false, Value::error_handler_t::replace);
}

// Rolls back the writes held for a keyed request unless they were committed.
class HeldWrites {
 public:
  explicit HeldWrites(Database& db) : db_(db) { db_.holdWrites(); }
  ~HeldWrites() {
    if (!done_) db_.rollBackHeldWrites();
  }
  HeldWrites(const HeldWrites&) = delete;
  HeldWrites& operator=(const HeldWrites&) = delete;
  void commit(const std::function<void()>& last) {
    done_ = true;
    db_.commitHeldWrites(last);
  }

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace

void Api::sendEnvelope(httplib::Response& res, const Reply& reply, int status) {
  res.status = status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  res.set_content(envelopeBody(reply), "application/json");
}

void Api::sendKeyed(ApiRequest& request, const Handler& handler, httplib::Response& res) {
  const httplib::Request& req = request.http;
  const std::string key = HttpServer::current().idempotencyKey.value_or("");
  if (!IdempotencyKeys::wellFormed(key)) {
    sendEnvelope(res, Reply::fail(IdempotencyKeys::kBadKey));
    return;
  }
  // A key belongs to the token's user; a write of a path open without a log-in (a registration, a
  // password reset, a code sent, the binding that completes a platform log-in and so changes the
  // token's user) has none, and its key belongs to the token that sent it: only its sender holds
  // that, so another caller sending the same key and fields is a write of its own.
  const auto owner = IdempotencyKeys::Owner::of(request.userId, request.token);
  const std::string fingerprint = IdempotencyKeys::fingerprint(req, request.fields);
  auto turn = context_.keyTurns().take(owner, key);
  auto& db = context_.db();
  if (auto stored = IdempotencyKeys::find(db, owner, key, context_.now())) {
    if (stored->fingerprint != fingerprint) {
      sendEnvelope(res, Reply::fail(IdempotencyKeys::kUsedForAnother));
      return;
    }
    res.status = 200;
    for (const auto& [name, value] : stored->headers) res.set_header(name, value);
    res.set_header(IdempotencyKeys::kReplayedHeader, "true");
    res.set_content(stored->reply, "application/json");
    return;
  }
  HeldWrites held(db);
  const Reply reply = handler(request);
  const std::string body = envelopeBody(reply);
  if (reply.success) {
    held.commit([&] {
      IdempotencyKeys::store(db, owner, key, req, fingerprint, body, reply.headers, context_.now());
    });
  } else {
    // A refusal keeps what the route wrote (a wrong code's try) and stores no key.
    held.commit(nullptr);
  }
  res.status = 200;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  res.set_content(body, "application/json");
}

httplib::Server::Handler Api::wrap(Access access, Handler handler, Kind kind) {
  return [this, access, kind, handler = std::move(handler)](const httplib::Request& req,
                                                            httplib::Response& res) {
    // The request's statements wait for another process's lock only within its own limit.
    struct BusyLimit {
      Database& db;
      BusyLimit(Database& d, long long seconds) : db(d) {
        db.waitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
      }
      ~BusyLimit() { db.waitUntil({}); }
    } busyLimit(context_.db(), context_.options().busyWaitSeconds);
    context_.requestStarted();
    try {
      ApiRequest request{req, RequestFields(req), {}, 0};
      const std::string header = req.get_header_value("access_token");
      const std::string field = request.fields.get("access_token");
      if (!header.empty() && !field.empty() && header != field) {
        sendEnvelope(res, Reply::fail("访问令牌不一致", ReplyCode::kNotLoggedIn));
        return;
      }
      request.token = header.empty() ? field : header;
      if (access == Access::User) {
        auto user = context_.auth().userForToken(request.token);
        if (!user) {
          sendEnvelope(res, Reply::fail("请先登录", ReplyCode::kNotLoggedIn));
          return;
        }
        const std::string claimed = request.fields.trimmed("UserId");
        if (!claimed.empty() && claimed != std::to_string(*user)) {
          sendEnvelope(res, Reply::fail("用户身份不符，请重新登录", ReplyCode::kWrongUser));
          return;
        }
        request.userId = *user;
      }
      // Every field is text of some kind; a file part (with a file name) is not a field.
      for (const auto& [name, value] : request.fields.all()) {
        if (!TextRule::acceptable(value, TextRule::Lines::Allowed)) {
          sendEnvelope(res, Reply::fail(TextRule::kBadText));
          return;
        }
      }
      if (kind == Kind::Write && HttpServer::current().idempotencyKey) {
        sendKeyed(request, handler, res);
        return;
      }
      sendEnvelope(res, handler(request));
    } catch (const DatabaseBusy& e) {
      // Not a fault of the server's: the client is told to send the request again.
      std::cerr << "kp-demo-api: " << HttpServer::describeForLog(req) << " waited in vain: " << e.what() << std::endl;
      Reply busy = Reply::fail(kBusyMessage, ReplyCode::kFailed);
      busy.headers.emplace_back("Retry-After", std::to_string(kBusyRetryAfterSeconds));
      sendEnvelope(res, busy, 503);
    } catch (const std::exception& e) {
      std::cerr << "kp-demo-api: " << req.method << " " << req.path << " failed: " << e.what()
                << std::endl;
      sendEnvelope(res, Reply::fail("服务器内部错误", ReplyCode::kInternal), 500);
    }
  };
}

void Api::get(const std::string& path, Access access, Handler handler) {
  server_.Get(escapeRegex("/api" + path), wrap(access, std::move(handler)));
}

void Api::post(const std::string& path, Access access, Handler handler) {
  server_.Post(escapeRegex("/api" + path), wrap(access, std::move(handler)));
}

void Api::getWrite(const std::string& path, Access access, Handler handler) {
  server_.Get(escapeRegex("/api" + path), wrap(access, std::move(handler), Kind::Write));
}

void Api::postWrite(const std::string& path, Access access, Handler handler) {
  server_.Post(escapeRegex("/api" + path), wrap(access, std::move(handler), Kind::Write));
}

void Api::any(const std::string& path, Access access, Handler handler) {
  auto wrapped = wrap(access, std::move(handler));
  server_.Get(escapeRegex("/api" + path), wrapped);
  server_.Post(escapeRegex("/api" + path), wrapped);
}

void Api::page(const std::string& path, PageHandler handler) {
  pageRoute(escapeRegex(path), std::move(handler));
}

void Api::pagesUnder(const std::string& folder, PageHandler handler) {
  pageRoute(escapeRegex(folder) + "([A-Za-z0-9_.-]{1," + std::to_string(kMaxPageName) + "})", std::move(handler));
}

void Api::pageRoute(const std::string& pattern, PageHandler handler) {
  server_.Get(pattern, [this, handler = std::move(handler)](const httplib::Request& req,
                                                                      httplib::Response& res) {
    context_.requestStarted();
    try {
      handler(req, res);
    } catch (const std::exception& e) {
      std::cerr << "kp-demo-api: GET " << req.path << " failed: " << e.what() << std::endl;
      res.status = 500;
      res.set_content("", "text/plain");
    }
  });
}
